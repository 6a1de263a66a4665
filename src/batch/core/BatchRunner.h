#pragma once

#include "batch/core/QuestionQueue.h"
#include "batch/core/RunResult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class FileRun;
class JobList;

// What a batch does after a file that is neither done nor kept.
enum class FailureRule {
    StopAtFirstFailure, // no new file starts; the files running finish
    GoOn,               // every file is tried
};

// Works off a queue with up to N file runs at once. The files are numbered
// 1..M in the queue's order at start() and started in that order; a file
// whose output has the name of a running file's output waits until that run
// has ended (the files after it go ahead meanwhile). An entry leaves the queue
// as its file is done or its existing output kept, right after the
// beforeRemoval hook; the others stay queued.
//
// With StopAtFirstFailure no new file starts once a file has failed or was
// cancelled; the files already running finish and what they did is kept.
// cancel() stops every running file at once. batchFinished(allDone) follows
// the end of the last run; allDone when every file was done or kept.
//
// The runs' questions go through the runner's QuestionQueue, one box at a
// time. Everything happens on the thread that owns the runner; the queue must
// not change from elsewhere while the batch runs.
class BatchRunner : public QObject {
    Q_OBJECT
public:
    // Makes the run for the queued file at fullPath, asking through questions;
    // no run counts as a failed file.
    using MakeRun = std::function<std::unique_ptr<FileRun>(const QString &fullPath, RunQuestions &questions)>;
    // Called before a done or kept file leaves the queue (pending tags are
    // settled here). It runs from the event loop, possibly while a question
    // of another file is open: a box it needs goes through questions().tell().
    using BeforeRemoval = std::function<void(const QString &fullPath, const RunResult &result)>;

    BatchRunner(JobList &queue, MakeRun makeRun, int filesAtOnce, FailureRule rule,
                QObject *parent = nullptr);
    ~BatchRunner() override;

    void setBeforeRemoval(BeforeRemoval hook) { beforeRemoval_ = std::move(hook); }

    // Starts the first files; an empty queue ends the batch at once
    // (batchFinished follows from the event loop, never from inside start()).
    void start();
    // Stops every running file; no new file starts.
    void cancel();

    bool isRunning() const { return started_ && !ended_; }
    int filesAtOnce() const { return filesAtOnce_; }
    // M: the files queued at start().
    int total() const { return int(paths_.size()); }
    // Files done or kept so far.
    int doneCount() const { return doneCount_; }
    // The numbers of the files running now, ascending.
    QList<int> runningNumbers() const;
    QString pathOf(int number) const { return paths_.at(number - 1); }
    // The run of a file that has started and not yet ended, else null.
    FileRun *runOf(int number) const;
    QuestionQueue &questions() { return questions_; }

signals:
    void fileStarted(int number, const QString &fullPath);
    void fileProgressed(int number, qint64 done, qint64 total);
    void fileFinished(int number, const QString &fullPath, const RunResult &result);
    void batchFinished(bool allDone);

private:
    struct Waiting {
        int number = 0;
        std::unique_ptr<FileRun> run;
    };
    void fillSlots();
    bool startOne();
    void launch(int number, std::unique_ptr<FileRun> run);
    void runEnded(int number, const RunResult &result);
    void removeFromQueue(int number);
    void endIfIdle();
    bool stopping() const;

    JobList &queue_;
    MakeRun makeRun_;
    int filesAtOnce_;
    FailureRule rule_;
    BeforeRemoval beforeRemoval_;
    QuestionQueue questions_;

    QStringList paths_;                // by number - 1
    int nextNumber_ = 1;               // the next file not looked at yet
    std::map<int, FileRun *> running_; // owned; by number, so ascending
    QSet<int> endedRuns_;              // running files that reported their end, not yet handled
    QHash<int, QString> outputKeyOf_;  // of each running file
    // Files held back by a running output of the same name, by output key,
    // and those now free to go, in their order.
    std::map<QString, std::deque<Waiting>> heldBack_;
    std::map<int, std::unique_ptr<FileRun>> ready_;
    QHash<QString, int> busyOutputs_; // output key -> its running file
    std::vector<int> removedBefore_;  // Fenwick tree over the numbers removed from the queue
    int doneCount_ = 0;
    bool failed_ = false;
    bool cancelled_ = false;
    bool started_ = false;
    bool ended_ = false;
};
