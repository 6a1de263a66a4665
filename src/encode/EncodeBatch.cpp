/*
 * Runs the whole encode queue in one of two ways, chosen by filesAtOnce. With one file at a time,
 * a QueueBatch calls runHead for each entry at the head of the queue. runHead encodes that entry
 * through EncodeInBatch, and BatchOutputs tracks what has already been made. beforeRemoval then
 * settles the pending tags for that run and drops them. With several files at once, a WindowBatch
 * asks makeRun for an EncodeRun per source. Every run shares one SharedEncodeBatch, which hears of
 * each run's end through the run's finished signal.
 */
#include "encode/EncodeBatch.h"

#include "encode/BatchEncodeRun.h"
#include "encode/EncodeFile.h"
#include "encode/core/EncodeRun.h"
#include "encode/core/EncoderCommandLine.h"
#include "queues/QueueBatch.h"
#include "queues/WindowBatch.h"
#include "queues/core/BatchOutputs.h"

namespace {

void RunOneAtATime(const EncodeBatchContext &context)
{
    QString out;
    QString head;
    BatchOutputs made(context.queuedSources);
    // head, out and last are written by runHead and read by beforeRemoval, so beforeRemoval always
    // works on the entry that runHead last ran.
    BatchEncodeRun last; // of the entry at the head of the queue
    QueueBatch batch;
    batch.verb = QStringLiteral("Encoding");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    batch.runHead = [&](const QString &source) {
        head = source;
        // Settings are read anew for every file, so options changed between files apply to the
        // next one.
        const EncoderSettings settings = context.readSettings();
        const QString outputDir = EncodeOutputDir(source, settings);
        out = Mp3NameFor(source, outputDir);
        last = EncodeInBatch(made, {source, {}, source, out, outputDir}, settings, context.startDir,
                             context.mainWindow, context.pendingTags.writerFor(source));
        // The goOn() of this run's result is what runHead hands back to RunQueueBatch.
        return last.result.goOn();
    };
    batch.beforeRemoval = [&] {
        SettlePendingTags(last, out, context.pendingTags.writerFor(head),
                          [&] { context.pendingTags.drop(head); });
    };
    batch.showCount = context.showCount;
    batch.rereadSources = context.rereadSources;
    RunQueueBatch(batch);
}

void RunSeveralAtOnce(const EncodeBatchContext &context)
{
    SharedEncodeBatch shared(context.queuedSources, context.pendingTags, context.filesAtOnce);
    // Points at the RunQuestions last handed to makeRun, and beforeRemoval passes it on to shared;
    // it stays null until makeRun has been called once.
    RunQuestions *questions = nullptr;
    WindowBatch batch;
    batch.verb = QStringLiteral("Encoding");
    batch.queue = context.queue;
    batch.mainWindow = context.mainWindow;
    batch.filesAtOnce = context.filesAtOnce;
    batch.makeRun = [&](const QString &source, RunQuestions &asked) -> std::unique_ptr<FileRun> {
        questions = &asked;
        const EncoderSettings settings = context.readSettings();
        const QString outputDir = EncodeOutputDir(source, settings);
        auto run =
            std::make_unique<EncodeRun>(source, outputDir, settings, context.startDir, asked,
                                        shared.optionsFor(source, Mp3NameFor(source, outputDir), asked));
        // The run itself is the connection's context, so the connection goes when the run is
        // deleted; shared is captured by reference and lives until RunBatchInWindow returns.
        QObject::connect(run.get(), &FileRun::finished, run.get(),
                         [&shared, source](const RunResult &result) { shared.ended(source, result); });
        return run;
    };
    batch.beforeRemoval = [&](const QString &source, const RunResult &result) {
        shared.beforeRemoval(source, result, *questions);
    };
    batch.showCount = context.showCount;
    batch.rereadSources = context.rereadSources;
    RunBatchInWindow(batch);
}

} // namespace

void RunEncodeBatch(const EncodeBatchContext &context)
{
    // A filesAtOnce of 1, 0 or below takes the one-at-a-time path.
    if (context.filesAtOnce > 1)
        RunSeveralAtOnce(context);
    else
        RunOneAtATime(context);
}
