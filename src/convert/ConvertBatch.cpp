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
#include <QFile>

void RunConvertBatch(const ConvertBatchContext &context)
{
    if (context.queue->isEmpty())
        return;

    const bool deleteSourceWas = context.deleteSourceTicked();
    // Each temporary WAV is deleted by the encode stage once it is encoded.
    context.setDeleteSource(true);

    QString temporaryDir;
    QString out;
    BatchOutputs made(context.queuedSources);
    BatchEncodeRun last;   // of the entry at the head of the queue

    QueueBatch batch;
    batch.verb = QStringLiteral("Converting");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    // The new caption is painted before the decoding window opens; the main
    // window takes no input while the batch runs.
    batch.beforeEachFile = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    batch.runHead = [&](const QString &source) {
        const ConverterDirs dirs = context.readDirs();
        temporaryDir = dirs.temporaryDir;
        const QString outputDir = dirs.outputDir;

        if (const QString why = PrepareConvertWorkDir(temporaryDir); !why.isEmpty()) {
            prompter().error(QStringLiteral("Error while decoding\r") + source + QStringLiteral(": ") + why);
            return false;
        }
        const QString wav = TemporaryWavFor(temporaryDir, source);
        const DecoderSettings decoder = context.readDecoderSettings();
        // Always a WAV file, whatever the decoder output format says; an old
        // one of the conversion's own is replaced without a question.
        const RunResult decoded = context.decoder->DecodeFile(
            source, wav, QStringLiteral("wav"), DecoderPriority(decoder.priorityIndex), true);
        if (!decoded.goOn())
            return false;   // a cancelled decode's partial WAV stays; a failed one is gone

        EncoderSettings encoder = context.readEncoderSettings();
        encoder.deleteSource = true;
        out = outputDir + BaseNameWithExt(source, QStringLiteral("mp3"));
        last = EncodeInBatch(made, {wav, source, source, out, outputDir}, encoder, context.startDir,
                             context.mainWindow, context.writePendingTags);
        // Whatever the encode gave (a kept MP3 leaves its source in place), the
        // temporary WAV goes.
        QFile::remove(wav);
        return last.result.goOn();
    };
    batch.beforeRemoval = [&] {
        SettlePendingTags(last, out, context.writePendingTags, context.dropPendingTags);
    };
    batch.showCount = context.showCount;
    batch.rereadSources = context.rereadSources;
    batch.captionBackBeforeBox = true;
    batch.beforeBox = [&] {
        context.setDeleteSource(deleteSourceWas);
        if (!temporaryDir.isEmpty())
            TidyConvertWorkDir(temporaryDir);
    };
    RunQueueBatch(batch);
}
