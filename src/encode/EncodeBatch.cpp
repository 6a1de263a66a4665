#include "encode/EncodeBatch.h"

#include "encode/EncodeFile.h"
#include "queues/QueueBatch.h"

void RunEncodeBatch(const EncodeBatchContext &context)
{
    QString outputDir;
    QueueBatch batch;
    batch.verb = QStringLiteral("Encoding");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    batch.runHead = [&](const QString &source) {
        const EncoderSettings settings = context.readSettings();
        outputDir = EncodeOutputDir(source, settings);
        return EncodeFile(source, outputDir, settings, context.startDir, context.mainWindow);
    };
    if (context.writePendingTags)
        batch.beforeRemoval = [&] { context.writePendingTags(outputDir); };
    batch.showCount = context.showCount;
    batch.rereadSources = context.rereadSources;
    RunQueueBatch(batch);
}
