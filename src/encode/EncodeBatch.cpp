#include "encode/EncodeBatch.h"

#include "encode/BatchEncodeRun.h"
#include "encode/EncodeFile.h"
#include "encode/core/EncoderCommandLine.h"
#include "queues/QueueBatch.h"
#include "queues/core/BatchOutputs.h"


void RunEncodeBatch(const EncodeBatchContext &context)
{
    QString out;
    BatchOutputs made(context.queuedSources);
    BatchEncodeRun last; // of the entry at the head of the queue
    QueueBatch batch;
    batch.verb = QStringLiteral("Encoding");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    batch.runHead = [&](const QString &source) {
        const EncoderSettings settings = context.readSettings();
        const QString outputDir = EncodeOutputDir(source, settings);
        out = Mp3NameFor(source, outputDir);
        last = EncodeInBatch(made, {source, {}, source, out, outputDir}, settings, context.startDir,
                             context.mainWindow, context.writePendingTags);
        return last.result.goOn();
    };
    batch.beforeRemoval = [&] {
        SettlePendingTags(last, out, context.writePendingTags, context.dropPendingTags);
    };
    batch.showCount = context.showCount;
    batch.rereadSources = context.rereadSources;
    RunQueueBatch(batch);
}
