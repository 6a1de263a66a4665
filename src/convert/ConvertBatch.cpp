/*
 * Runs the conversion queue either one file at a time with each stage's own windows or several at
 * once in the batch window, with "Delete source files after encoding" ticked throughout and its
 * old state brought back before the closing box.
 */
#include "convert/ConvertBatch.h"

#include "convert/core/ConvertRun.h"
#include "convert/core/ConvertWorkspace.h"
#include "decode/DecForm.h"
#include "decode/core/DecoderPriority.h"
#include "encode/BatchEncodeRun.h"
#include "queues/QueueBatch.h"
#include "queues/WindowBatch.h"
#include "queues/core/BatchOutputs.h"
#include "queues/core/JobList.h"
#include "queues/core/PathHelpers.h"
#include "ui/core/Prompter.h"

#include <QCoreApplication>

namespace {

// out, head and last are filled by runHead and read by beforeRemoval, which settles the tags of
// the entry just converted before it leaves the queue.
void RunOneAtATime(const ConvertBatchContext &context, BatchFrame frame)
{
    QString out;
    QString head;
    BatchOutputs made(context.queuedSources);
    BatchEncodeRun last; // of the entry at the head of the queue

    QueueBatch batch;
    // Only the BatchFrame part of the batch is assigned here; the callbacks below fill in the
    // rest.
    static_cast<BatchFrame &>(batch) = std::move(frame);
    // The new caption is painted before the decoding window opens; the main
    // window takes no input while the batch runs.
    batch.beforeEachFile = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    batch.runHead = [&](const QString &source) {
        head = source;
        const ConverterDirs dirs = context.readDirs();
        const QString outputDir = dirs.outputDir;

        // A fresh directory of this file's own, gone with all it holds when
        // this run ends, whatever its outcome.
        ConvertWorkspace workspace;
        // The workspace lives only inside this callback, so its directory and anything left in it
        // go as runHead returns, after the encode.
        if (const QString why = workspace.Make(dirs.temporaryDir); !why.isEmpty()) {
            prompter().error(QStringLiteral("Error while decoding\r") + source + QStringLiteral(": ") + why);
            return false;
        }
        const QString wav = workspace.TemporaryWavFor(source);
        const DecoderSettings decoder = context.readDecoderSettings();
        // Always a WAV file, whatever the decoder output format says.
        const RunResult decoded = context.decoder->DecodeFile(source, wav, QStringLiteral("wav"),
                                                              DecoderPriority(decoder.priorityIndex), true);
        // A false return ends the batch with this file still queued.
        if (!decoded.goOn())
            return false;

        EncoderSettings encoder = context.readEncoderSettings();
        encoder.deleteSource = true;
        out = outputDir + OutputFileName(source, QStringLiteral("mp3"));
        // made is declared outside runHead, so every file of the batch shares it.
        last = EncodeInBatch(made, {wav, source, source, out, outputDir}, encoder, context.startDir,
                             context.mainWindow, context.pendingTags.writerFor(source));
        return last.result.goOn();
    };
    batch.beforeRemoval = [&] {
        SettlePendingTags(last, out, context.pendingTags.writerFor(head),
                          [&] { context.pendingTags.drop(head); });
    };
    RunQueueBatch(batch);
}

void RunSeveralAtOnce(const ConvertBatchContext &context, BatchFrame frame)
{
    // shared is common to all runs: it gives each run its encode options and hears each run's end.
    SharedEncodeBatch shared(context.queuedSources, context.pendingTags, context.filesAtOnce);
    // Set by each makeRun to the questions it was given; beforeRemoval dereferences the latest, so
    // a run must have been made first.
    RunQuestions *questions = nullptr;
    WindowBatch batch;
    static_cast<BatchFrame &>(batch) = std::move(frame);
    batch.filesAtOnce = context.filesAtOnce;
    batch.makeRun = [&](const QString &source, RunQuestions &asked) -> std::unique_ptr<FileRun> {
        questions = &asked;
        const ConverterDirs dirs = context.readDirs();
        ConvertJob job;
        job.source = source;
        job.temporaryDir = dirs.temporaryDir;
        job.outputDir = dirs.outputDir;
        job.decoderPriority = DecoderPriority(context.readDecoderSettings().priorityIndex);
        job.encoder = context.readEncoderSettings();
        job.startDir = context.startDir;
        job.encodeOptions =
            shared.optionsFor(source, dirs.outputDir + OutputFileName(source, QStringLiteral("mp3")), asked);
        auto run = std::make_unique<ConvertRun>(std::move(job), asked);
        // The run itself is the connection's context, so the report stops once the run is
        // destroyed.
        QObject::connect(run.get(), &FileRun::finished, run.get(),
                         [&shared, source](const RunResult &result) { shared.ended(source, result); });
        return run;
    };
    batch.beforeRemoval = [&](const QString &source, const RunResult &result) {
        shared.beforeRemoval(source, result, *questions);
    };
    RunBatchInWindow(batch);
}

} // namespace

void RunConvertBatch(const ConvertBatchContext &context)
{
    // An empty queue returns before the box is touched, so its state is left alone.
    if (context.queue->isEmpty())
        return;

    const bool deleteSourceWas = context.deleteSourceTicked();
    // Each temporary WAV is deleted by the encode stage once it is encoded.
    context.setDeleteSource(true);

    BatchFrame frame;
    frame.verb = QStringLiteral("Converting");
    frame.queue = context.queue;
    frame.mainWindow = context.mainWindow;
    frame.showCount = context.showCount;
    frame.rereadSources = context.rereadSources;
    frame.captionBackBeforeBox = true;
    // The box's earlier state comes back before the closing box appears.
    frame.beforeBox = [&] { context.setDeleteSource(deleteSourceWas); };
    // One file at a time is the path for a filesAtOnce of 1 or less.
    if (context.filesAtOnce > 1)
        RunSeveralAtOnce(context, std::move(frame));
    else
        RunOneAtATime(context, std::move(frame));
}
