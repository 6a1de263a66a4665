#include "encode/EncodeBatch.h"

#include "encode/BatchEncodeRun.h"
#include "encode/EncodeFile.h"
#include "encode/core/EncoderCommandLine.h"
#include "queues/QueueBatch.h"
#include "queues/core/BatchOutputs.h"


void RunEncodeBatch(const EncodeBatchContext &context)
{
    QString outputDir;
    BatchOutputs made;
    BatchEncodeRun last;   // of the entry at the head of the queue
    QueueBatch batch;
    batch.verb = QStringLiteral("Encoding");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    batch.runHead = [&](const QString &source) {
        const EncoderSettings settings = context.readSettings();
        outputDir = EncodeOutputDir(source, settings);
        last = EncodeInBatch(made, source, Mp3NameFor(source, outputDir), outputDir, settings, context.startDir,
                             context.mainWindow);
        return last.result.goOn();
    };
    batch.beforeRemoval = [&] {
        SettlePendingTags(last, outputDir, context.writePendingTags, context.dropPendingTags);
    };
    batch.showCount = context.showCount;
    batch.rereadSources = context.rereadSources;
    RunQueueBatch(batch);
}
