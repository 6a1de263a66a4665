#include "batch/core/BatchRunner.h"

#include "batch/core/FileRun.h"
#include "files/core/FileKey.h"
#include "queues/core/JobList.h"

#include <QTimer>

#include <algorithm>

BatchRunner::BatchRunner(JobList &queue, MakeRun makeRun, int filesAtOnce, FailureRule rule, QObject *parent)
    : QObject(parent)
    , queue_(queue)
    , makeRun_(std::move(makeRun))
    , filesAtOnce_(std::max(1, filesAtOnce))
    , rule_(rule)
{}

BatchRunner::~BatchRunner()
{
    // Runs still going (the batch was dropped unfinished) end with it.
    for (const auto &[number, run] : running_) {
        run->disconnect(this);
        run->cancel();
        delete run;
    }
}

QList<int> BatchRunner::runningNumbers() const
{
    QList<int> numbers;
    for (const auto &[number, run] : running_)
        if (!endedRuns_.contains(number))
            numbers.append(number);
    return numbers;
}

FileRun *BatchRunner::runOf(int number) const
{
    const auto it = running_.find(number);
    return it == running_.end() ? nullptr : it->second;
}

void BatchRunner::start()
{
    if (started_)
        return;
    started_ = true;
    paths_ = queue_.fullPaths();
    removedBefore_.assign(paths_.size() + 1, 0);
    // Even the first files start from the event loop: whoever connected to
    // the signals after start() sees every one of them.
    QTimer::singleShot(0, this, [this] {
        fillSlots();
        endIfIdle();
    });
}

void BatchRunner::cancel()
{
    if (!started_ || ended_ || cancelled_)
        return;
    cancelled_ = true;
    // A run may report its end from inside cancel(): walk a copy.
    const QList<int> numbers = runningNumbers();
    for (int number : numbers) {
        const auto it = running_.find(number);
        if (it != running_.end() && !endedRuns_.contains(number))
            it->second->cancel();
    }
    endIfIdle();
}

bool BatchRunner::stopping() const
{
    return cancelled_ || (failed_ && rule_ == FailureRule::StopAtFirstFailure);
}

void BatchRunner::fillSlots()
{
    while (int(running_.size()) < filesAtOnce_ && !stopping() && startOne()) {
    }
}

bool BatchRunner::startOne()
{
    // A file freed by the end of a run of its output's name goes first: it
    // comes earlier in the queue than any file not looked at yet.
    if (!ready_.empty()) {
        auto first = ready_.begin();
        const int number = first->first;
        std::unique_ptr<FileRun> run = std::move(first->second);
        ready_.erase(first);
        launch(number, std::move(run));
        return true;
    }
    if (nextNumber_ > total())
        return false;
    const int number = nextNumber_++;
    std::unique_ptr<FileRun> run = makeRun_(pathOf(number), questions_);
    if (!run) {
        failed_ = true;
        emit fileFinished(number, pathOf(number),
                          {RunOutcome::Failed, QStringLiteral("the file's run could not be made")});
        return true;
    }
    const QString key = run->output().isEmpty() ? QString() : FileKey(run->output());
    if (!key.isEmpty() && busyOutputs_.contains(key)) {
        heldBack_[key].push_back({number, std::move(run)});
        return true;
    }
    launch(number, std::move(run));
    return true;
}

void BatchRunner::launch(int number, std::unique_ptr<FileRun> owned)
{
    FileRun *run = owned.release();
    const QString key = run->output().isEmpty() ? QString() : FileKey(run->output());
    if (!key.isEmpty()) {
        busyOutputs_.insert(key, number);
        outputKeyOf_.insert(number, key);
    }
    running_.emplace(number, run);
    connect(run, &FileRun::progressed, this,
            [this, number](qint64 done, qint64 total) { emit fileProgressed(number, done, total); });
    // The end is handled from a fresh turn of the event loop, never inside
    // the run's own handler: what follows may start runs or open boxes.
    connect(run, &FileRun::finished, this, [this, number](const RunResult &result) {
        if (endedRuns_.contains(number))
            return;
        endedRuns_.insert(number);
        QTimer::singleShot(0, this, [this, number, result] { runEnded(number, result); });
    });
    emit fileStarted(number, pathOf(number));
    run->start();
}

void BatchRunner::runEnded(int number, const RunResult &result)
{
    const auto it = running_.find(number);
    if (it == running_.end())
        return;
    FileRun *run = it->second;
    running_.erase(it);
    endedRuns_.remove(number);
    run->disconnect(this);
    run->deleteLater();

    const QString key = outputKeyOf_.take(number);
    if (!key.isEmpty()) {
        busyOutputs_.remove(key);
        // The next file of this output's name may go now, and only it.
        const auto held = heldBack_.find(key);
        if (held != heldBack_.end()) {
            Waiting next = std::move(held->second.front());
            held->second.pop_front();
            if (held->second.empty())
                heldBack_.erase(held);
            busyOutputs_.insert(key, next.number);
            ready_.emplace(next.number, std::move(next.run));
        }
    }

    const QString path = pathOf(number);
    if (result.goOn()) {
        if (beforeRemoval_)
            beforeRemoval_(path, result);
        removeFromQueue(number);
        ++doneCount_;
    } else {
        failed_ = true;
    }
    emit fileFinished(number, path, result);
    fillSlots();
    endIfIdle();
}

void BatchRunner::removeFromQueue(int number)
{
    // The entry's row: its number less one, less the entries before it that
    // have left. A Fenwick tree keeps both the count and the update
    // logarithmic, so a long queue is worked off in about linear time.
    int removed = 0;
    for (int i = number - 1; i > 0; i -= i & -i)
        removed += removedBefore_[i];
    int row = number - 1 - removed;
    const QString path = pathOf(number);
    if (row >= queue_.count() || queue_.fullPath(row) != path)
        row = int(queue_.fullPaths().indexOf(path)); // the queue was changed from elsewhere
    if (row >= 0)
        queue_.removeAt(row);
    for (int i = number; i < int(removedBefore_.size()); i += i & -i)
        ++removedBefore_[i];
}

void BatchRunner::endIfIdle()
{
    if (ended_ || !started_ || !running_.empty())
        return;
    const bool nothingLeft = nextNumber_ > total() && ready_.empty() && heldBack_.empty();
    if (!stopping() && !nothingLeft)
        return;
    ended_ = true;
    // Files held back never started: they stay queued.
    ready_.clear();
    heldBack_.clear();
    busyOutputs_.clear();
    emit batchFinished(doneCount_ == total());
}
