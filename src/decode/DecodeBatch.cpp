#include "decode/DecodeBatch.h"

#include "decode/DecForm.h"
#include "decode/core/DecoderPriority.h"
#include "queues/QueueBatch.h"
#include "queues/core/BatchOutputs.h"
#include "queues/core/PathHelpers.h"


void RunDecodeBatch(const DecodeBatchContext &context)
{
    BatchOutputs written(context.queuedSources);
    QueueBatch batch;
    batch.verb = QStringLiteral("Decoding");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    batch.runHead = [&](const QString &source) {
        const DecoderSettings settings = context.readSettings();
        const QString out = settings.outputDir + BaseNameWithExt(source, settings.format);
        const bool overwrite = written.mayOverwrite(out, settings.alwaysOverwrite);
        const RunResult result = context.decoder->DecodeFile(
            source, out, settings.format, DecoderPriority(settings.priorityIndex), overwrite);
        written.note(out, result);
        return result.goOn();
    };
    batch.showCount = context.showCount;
    batch.rereadSources = context.rereadSources;
    RunQueueBatch(batch);
}
