/*
 * Holds what the concurrent runs of one batch share, keyed by each queued source's path.
 * optionsFor comes first for a source: it records the output and builds the run's callbacks, and
 * its guard callback stores its answer in that entry. ended reports the result against the
 * recorded output, and beforeRemoval then takes the entry out and drops the source's pending tags.
 */
#include "encode/core/SharedEncodeBatch.h"

#include "queues/core/RunQuestions.h"
#include "ui/core/Prompter.h"

WritePendingTagsInto QueuedPendingTags::writerFor(const QString &source) const
{
    // The writer captures this, so the QueuedPendingTags must outlive it; a failure is shown at
    // once through the prompter.
    return [this, source](const QString &file, const QString &shownAs) {
        if (const QString failure = write(source, file, shownAs); !failure.isEmpty())
            prompter().error(failure);
    };
}

SharedEncodeBatch::SharedEncodeBatch(std::function<QStringList()> queuedSources, QueuedPendingTags tags,
                                     int filesAtOnce)
    : made_(std::move(queuedSources))
    , tags_(std::move(tags))
    // Every core already has a file of its own when several run at once.
    , checkThreads_(filesAtOnce > 1 ? 1 : EncodeRunOptions{}.checkThreads)
{}

EncodeRunOptions SharedEncodeBatch::optionsFor(const QString &ownSource, const QString &out,
                                               RunQuestions &questions)
{
    // A second call for the same source replaces its entry, with guarded false until the run asks.
    entries_.insert(ownSource, {out, false});
    EncodeRunOptions options;
    options.checkThreads = checkThreads_;
    options.guarded = [this, ownSource](const QString &finalPath) {
        const bool guarded = made_.isGuarded(finalPath, ownSource);
        entries_[ownSource].guarded = guarded;
        return guarded;
    };
    // questions is captured by reference and must outlive the run that calls this.
    options.beforePublish = [this, ownSource, &questions](const QString &staged, const QString &finalPath) {
        if (const QString failure = tags_.write(ownSource, staged, finalPath); !failure.isEmpty())
            questions.tell(nullptr, failure, [] {});
    };
    return options;
}

void SharedEncodeBatch::ended(const QString &ownSource, const RunResult &result)
{
    made_.note(entries_.value(ownSource).out, result);
}

void SharedEncodeBatch::beforeRemoval(const QString &ownSource, const RunResult &result,
                                      RunQuestions &questions)
{
    const Entry entry = entries_.take(ownSource);
    // A kept output gets the file's tags, unless it is a file the batch guards.
    if (result.outcome == RunOutcome::KeptExisting && !entry.guarded) {
        if (const QString failure = tags_.write(ownSource, entry.out, entry.out); !failure.isEmpty())
            questions.tell(nullptr, failure, [] {});
    }
    tags_.drop(ownSource);
}
