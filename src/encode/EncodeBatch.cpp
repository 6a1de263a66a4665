#include "encode/EncodeBatch.h"

#include "encode/EncodeFile.h"
#include "encode/core/EncoderCommandLine.h"
#include "queues/QueueBatch.h"
#include "queues/core/BatchOutputs.h"


void RunEncodeBatch(const EncodeBatchContext &context)
{
    QString outputDir;
    BatchOutputs made;
    bool keptOwnOutput = false;  // entry 0's output is one of them, kept at the user's word
    QueueBatch batch;
    batch.verb = QStringLiteral("Encoding");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    batch.runHead = [&](const QString &source) {
        EncoderSettings settings = context.readSettings();
        outputDir = EncodeOutputDir(source, settings);
        const QString out = Mp3NameFor(source, outputDir);
        const bool madeHere = made.madeHere(out);
        settings.alwaysOverwrite = made.mayOverwrite(out, settings.alwaysOverwrite);
        const RunResult result = EncodeFile(source, outputDir, settings, context.startDir, context.mainWindow);
        keptOwnOutput = madeHere && result.outcome == RunOutcome::KeptExisting;
        made.note(out, result);
        return result.goOn();
    };
    batch.beforeRemoval = [&] {
        if (keptOwnOutput) {
            if (context.dropPendingTags)
                context.dropPendingTags();
        } else if (context.writePendingTags) {
            context.writePendingTags(outputDir);
        }
    };
    batch.showCount = context.showCount;
    batch.rereadSources = context.rereadSources;
    RunQueueBatch(batch);
}
