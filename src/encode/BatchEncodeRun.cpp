/*
 * Wraps EncodeFile for one batch entry, then settles that entry's pending tags. EncodeInBatch runs
 * first, and its keptGuarded flag decides in SettlePendingTags whether the existing output the
 * user kept receives the tags.
 */
#include "encode/BatchEncodeRun.h"

#include "encode/EncodeFile.h"
#include "queues/core/BatchOutputs.h"

BatchEncodeRun EncodeInBatch(BatchOutputs &made, const BatchEncodeJob &job, EncoderSettings settings,
                             const QString &startDir, QWidget *mainWindow,
                             const WritePendingTagsInto &writeTags)
{
    const bool guarded = made.isGuarded(job.out, job.ownSource);
    // A guarded output turns off Always overwrite for this run only, because settings is taken by
    // value.
    settings.alwaysOverwrite = settings.alwaysOverwrite && !guarded;
    EncodeRunOptions options;
    options.shownSource = job.shownSource;
    if (writeTags)
        options.beforePublish = writeTags;
    BatchEncodeRun run;
    run.result = EncodeFile(job.source, job.outputDir, settings, startDir, mainWindow, options);
    run.keptGuarded = guarded && run.result.outcome == RunOutcome::KeptExisting;
    made.note(job.out, run.result);
    return run;
}

void SettlePendingTags(const BatchEncodeRun &run, const QString &out, const WritePendingTagsInto &writeTags,
                       const std::function<void()> &dropPendingTags)
{
    // The output that was kept is both the file read and the file written.
    if (run.result.outcome == RunOutcome::KeptExisting && !run.keptGuarded && writeTags)
        writeTags(out, out);
    if (dropPendingTags)
        dropPendingTags();
}
