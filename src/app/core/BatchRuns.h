#pragma once

#include "app/core/Settings.h"
#include "app/core/WorkingPage.h"
#include "batch/core/BatchOutputs.h"
#include "batch/core/RunResult.h"
#include "encode/core/EncodeRunOptions.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class FileRun;
class RunQuestions;

// The pending tags of the queued files, found by each file's full path.
struct QueuedPendingTags {
    // Writes the tags of the queued `source` into `file`: the text of the box
    // that says why when the write failed, else empty. They stay pending.
    std::function<QString(const QString &source, const QString &file, const QString &shownAs)> write;
    // Drops the tags of the queued `source`: it leaves the queue.
    std::function<void(const QString &source)> drop;
};

// The one place where a batch's runs are made, for the window at every number
// of files at once and for tonewright-cli: each queued file's run from the
// settings the batch started with (its output's name, the guard of the
// outputs this batch made and of the queued sources, its pending tags, a
// conversion's working directory), and what happens as the file leaves the
// queue. Boxes go through the RunQuestions the batch runner hands out.
//
// Guard: an existing output is asked about even with "Always overwrite" when
// this batch has made it or it is queued as a source (other than the entry's
// own source, which a conversion in place replaces). Tags: written into each
// new MP3 file before it is published; a kept output gets them too, unless
// it is a guarded file (it keeps its own); they leave with the entry.
class BatchRuns {
public:
    // queuedSources: the full paths queued on every page (or given on the
    // command line); filesAtOnce: how many files the batch runs at once (with
    // more than one, each output's check decodes on one thread).
    BatchRuns(WorkingPage kind, Settings settings, QString startDir, int filesAtOnce,
              std::function<QStringList()> queuedSources, QueuedPendingTags tags = {});
    ~BatchRuns();
    BatchRuns(const BatchRuns &) = delete;
    BatchRuns &operator=(const BatchRuns &) = delete;

    WorkingPage kind() const { return kind_; }
    // The run of the queued `source`; its questions go through `questions`.
    std::unique_ptr<FileRun> make(const QString &source, RunQuestions &questions);
    // Before a done or kept `source` leaves the queue.
    void beforeRemoval(const QString &source, const RunResult &result, RunQuestions &questions);
    // The file the run of `source` writes, by this batch's kind and settings.
    QString outputOf(const QString &source) const;

private:
    std::unique_ptr<FileRun> makeEncode(const QString &source, RunQuestions &questions);
    std::unique_ptr<FileRun> makeDecode(const QString &source, RunQuestions &questions);
    std::unique_ptr<FileRun> makeConvert(const QString &source, RunQuestions &questions);
    // What the batch adds to the encoder run of `source`: its guard, its
    // tags, its check's threads.
    EncodeRunOptions encodeOptions(const QString &source, RunQuestions &questions);
    // An output the run of `out` publishes joins the batch's outputs.
    void noteOutput(FileRun &run, const QString &out);

    const WorkingPage kind_;
    const Settings settings_;
    const QString startDir_;
    const int checkThreads_;
    QueuedPendingTags tags_;
    BatchOutputs made_;
    QHash<QString, bool> guardedAtStart_; // by source: its output was guarded when its run began
};

// The output file of each kind of batch: the one home of each name rule.
QString EncodeOutputPath(const QString &source, const EncoderSettings &settings);
QString DecodeOutputPath(const QString &source, const DecoderSettings &settings);
QString ConvertOutputPath(const QString &source, const ConverterSettings &settings);
