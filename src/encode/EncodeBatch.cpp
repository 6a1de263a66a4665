#include "encode/EncodeBatch.h"

#include "encode/EncodeFile.h"
#include "encode/core/EncoderCommandLine.h"
#include "queues/QueueBatch.h"
#include "queues/core/FileKey.h"

#include <QSet>

void RunEncodeBatch(const EncodeBatchContext &context)
{
    QString outputDir;
    QSet<QString> made;          // the outputs this batch has written
    bool keptOwnOutput = false;  // entry 0's output is one of them, kept at the user's word
    QueueBatch batch;
    batch.verb = QStringLiteral("Encoding");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    batch.runHead = [&](const QString &source) {
        EncoderSettings settings = context.readSettings();
        outputDir = EncodeOutputDir(source, settings);
        const QString out = FileKey(Mp3NameFor(source, outputDir));
        // "Always overwrite" covers files of earlier runs, not two sources of
        // one name in this batch.
        const bool madeHere = made.contains(out);
        if (madeHere)
            settings.alwaysOverwrite = false;
        const RunResult result = EncodeFile(source, outputDir, settings, context.startDir, context.mainWindow);
        keptOwnOutput = madeHere && result.outcome == RunOutcome::KeptExisting;
        if (result.outcome == RunOutcome::Done)
            made.insert(out);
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
