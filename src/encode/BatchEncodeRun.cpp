#include "encode/BatchEncodeRun.h"

#include "encode/EncodeFile.h"
#include "queues/core/BatchOutputs.h"

BatchEncodeRun EncodeInBatch(BatchOutputs &made, const QString &source, const QString &out,
                             const QString &outputDir, EncoderSettings settings, const QString &startDir,
                             QWidget *mainWindow)
{
    const bool madeHere = made.madeHere(out);
    settings.alwaysOverwrite = made.mayOverwrite(out, settings.alwaysOverwrite);
    BatchEncodeRun run;
    run.result = EncodeFile(source, outputDir, settings, startDir, mainWindow);
    run.keptOwnOutput = madeHere && run.result.outcome == RunOutcome::KeptExisting;
    made.note(out, run.result);
    return run;
}

void SettlePendingTags(const BatchEncodeRun &run, const QString &outputDir,
                       const std::function<void(const QString &outputDir)> &writePendingTags,
                       const std::function<void()> &dropPendingTags)
{
    if (run.keptOwnOutput) {
        if (dropPendingTags)
            dropPendingTags();
    } else if (writePendingTags) {
        writePendingTags(outputDir);
    }
}
