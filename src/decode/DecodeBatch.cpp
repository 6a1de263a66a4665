/*
 * Runs the decoding queue in one of two ways, chosen by how many files run at once. One way is a
 * queue batch that calls the decoding window's DecodeFile for each entry in turn. The other is a
 * window batch that builds a DecodeRun for each source. Both derive each output path from settings
 * read afresh for that file. Both feed every result into one BatchOutputs, which decides which
 * outputs must be asked about before they are replaced.
 */
#include "decode/DecodeBatch.h"

#include "decode/DecForm.h"
#include "decode/core/DecodeRun.h"
#include "decode/core/DecoderPriority.h"
#include "queues/QueueBatch.h"
#include "queues/WindowBatch.h"
#include "queues/core/BatchOutputs.h"
#include "queues/core/PathHelpers.h"

namespace {

void RunOneAtATime(const DecodeBatchContext &context, BatchFrame frame, BatchOutputs &written)
{
    QueueBatch batch;
    // Moves the shared frame into the batch's BatchFrame base, so the verb, queue, window and
    // callbacks set by RunDecodeBatch carry over unchanged.
    static_cast<BatchFrame &>(batch) = std::move(frame);
    batch.runHead = [&](const QString &source) {
        const DecoderSettings settings = context.readSettings();
        const QString out = settings.outputDir + OutputFileName(source, settings.format);
        // The overwrite flag comes from written, not straight from the settings, so an output this
        // batch wrote or a queued source can still be asked about.
        const bool overwrite = written.mayOverwrite(out, settings.alwaysOverwrite);
        const RunResult result = context.decoder->DecodeFile(
            source, out, settings.format, DecoderPriority(settings.priorityIndex), overwrite);
        written.note(out, result);
        // Returns the result's goOn, which decides whether the batch takes the next entry.
        return result.goOn();
    };
    RunQueueBatch(batch);
}

void RunSeveralAtOnce(const DecodeBatchContext &context, BatchFrame frame, BatchOutputs &written)
{
    WindowBatch batch;
    static_cast<BatchFrame &>(batch) = std::move(frame);
    batch.filesAtOnce = context.filesAtOnce;
    batch.makeRun = [&](const QString &source, RunQuestions &questions) -> std::unique_ptr<FileRun> {
        const DecoderSettings settings = context.readSettings();
        const QString out = settings.outputDir + OutputFileName(source, settings.format);
        auto run =
            std::make_unique<DecodeRun>(source, out, settings.format, DecoderPriority(settings.priorityIndex),
                                        settings.alwaysOverwrite, questions);
        // Whether the output is one the batch guards is asked as the run starts.
        run->setGuard([&written](const QString &output) { return written.isGuarded(output); });
        // Uses the run as the connection's context, so noting stops when the run is destroyed; out
        // is copied, since the settings may differ by then.
        QObject::connect(run.get(), &FileRun::finished, run.get(),
                         [&written, out](const RunResult &result) { written.note(out, result); });
        return run;
    };
    RunBatchInWindow(batch);
}

} // namespace

void RunDecodeBatch(const DecodeBatchContext &context)
{
    BatchOutputs written(context.queuedSources);
    BatchFrame frame;
    frame.verb = QStringLiteral("Decoding");
    frame.queue = context.queue;
    frame.mainWindow = context.mainWindow;
    frame.showCount = context.showCount;
    frame.rereadSources = context.rereadSources;
    // Only counts above 1 use the batch window; 1, 0 or less run one file at a time.
    if (context.filesAtOnce > 1)
        RunSeveralAtOnce(context, std::move(frame), written);
    else
        RunOneAtATime(context, std::move(frame), written);
}
