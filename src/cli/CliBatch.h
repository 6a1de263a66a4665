#pragma once

#include "app/core/BatchRuns.h"
#include "cli/CliPlan.h"
#include "queues/core/JobList.h"
#include "tags/core/Id3v1File.h"
#include "tags/core/Id3v1TagWriter.h"
#include "tags/core/PendingTagSet.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>

class BatchRunner;
class CliOutput;
class FileRun;
class RunQuestions;
struct RunResult;

// One command's files worked off by the batch runner, as many at once as
// the plan says, every file tried (FailureRule::GoOn): the runs the window's
// batches make (app/core/BatchRuns.h), with the same guard of the batch's
// own outputs and of the sources given, and the tags gathered as the window
// gathers them, with the options' fields over them. A kept file gets no tag.
//
// stop() (a signal) cancels every run; ended() follows once the last run
// has ended, with the exit status: the signal's, else 1 when a file was not
// done or kept, else 0. A decode stopped so leaves no shorter file where
// there was none.
class CliBatch : public QObject {
    Q_OBJECT
public:
    CliBatch(CliPlan plan, QString startDir, CliOutput &output, QObject *parent = nullptr);
    ~CliBatch() override;

    void start();
    // Stops every run; the batch ends with `status`.
    void stop(int status);

signals:
    void ended(int status);

private:
    std::unique_ptr<FileRun> makeRun(const QString &source, RunQuestions &questions);
    void gatherTags();
    void fileFinished(const QString &source, const RunResult &result, int number);
    void batchFinished();

    CliPlan plan_;
    QString startDir_;
    CliOutput &output_;
    JobList queue_;
    Id3v1File tag_;
    Id3v1TagWriter tagWriter_{tag_};       // what the tags are written through
    QHash<QString, PendingTagEntry> tags_; // by source
    BatchRuns runs_;
    QSet<QString> freshOutputs_; // decode outputs that were not there before their run
    std::unique_ptr<BatchRunner> runner_;
    bool failed_ = false;
    int signalStatus_ = 0;
};
