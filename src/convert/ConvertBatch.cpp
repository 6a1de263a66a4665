#include "convert/ConvertBatch.h"

#include "convert/core/ConvertWorkspace.h"
#include "decode/DecForm.h"
#include "decode/core/DecoderPriority.h"
#include "encode/BatchEncodeRun.h"
#include "queues/QueueBatch.h"
#include "queues/core/BatchOutputs.h"
#include "queues/core/JobList.h"
#include "queues/core/PathHelpers.h"
#include "ui/core/Prompter.h"

#include <QCoreApplication>

void RunConvertBatch(const ConvertBatchContext &context)
{
    if (context.queue->isEmpty())
        return;

    const bool deleteSourceWas = context.deleteSourceTicked();
    // Each temporary WAV is deleted by the encode stage once it is encoded.
    context.setDeleteSource(true);

    QString out;
    BatchOutputs made(context.queuedSources);
    BatchEncodeRun last; // of the entry at the head of the queue

    QueueBatch batch;
    batch.verb = QStringLiteral("Converting");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    // The new caption is painted before the decoding window opens; the main
    // window takes no input while the batch runs.
    batch.beforeEachFile = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    batch.runHead = [&](const QString &source) {
        const ConverterDirs dirs = context.readDirs();
        const QString outputDir = dirs.outputDir;

        // A fresh directory of this file's own, gone with all it holds when
        // this run ends, whatever its outcome.
        ConvertWorkspace workspace;
        if (const QString why = workspace.Make(dirs.temporaryDir); !why.isEmpty()) {
            prompter().error(QStringLiteral("Error while decoding\r") + source + QStringLiteral(": ") + why);
            return false;
        }
        const QString wav = workspace.TemporaryWavFor(source);
        const DecoderSettings decoder = context.readDecoderSettings();
        // Always a WAV file, whatever the decoder output format says.
        const RunResult decoded = context.decoder->DecodeFile(source, wav, QStringLiteral("wav"),
                                                              DecoderPriority(decoder.priorityIndex), true);
        if (!decoded.goOn())
            return false;

        EncoderSettings encoder = context.readEncoderSettings();
        encoder.deleteSource = true;
        out = outputDir + BaseNameWithExt(source, QStringLiteral("mp3"));
        last = EncodeInBatch(made, {wav, source, source, out, outputDir}, encoder, context.startDir,
                             context.mainWindow, context.writePendingTags);
        return last.result.goOn();
    };
    batch.beforeRemoval = [&] {
        SettlePendingTags(last, out, context.writePendingTags, context.dropPendingTags);
    };
    batch.showCount = context.showCount;
    batch.rereadSources = context.rereadSources;
    batch.captionBackBeforeBox = true;
    batch.beforeBox = [&] { context.setDeleteSource(deleteSourceWas); };
    RunQueueBatch(batch);
}
