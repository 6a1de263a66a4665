/*
 * Runs a whole queue as one batch from the Start buttons: runBatch copies the current settings
 * into a BatchRuns, which makes each file's run and writes or drops its pending tags through
 * pendingTagsOf, and fills a WindowBatch with callbacks for RunBatchInWindow. beginBatch and
 * endBatch bracket the run, refusing queue changes and deferring a close meanwhile.
 */
#include "app/MainWindow.h"

#include "app/ConfigurePage.h"
#include "app/RunWindows.h"
#include "app/core/BatchRuns.h"
#include "batch/WindowBatch.h"
#include "batch/core/FileRun.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "tags/core/PendingTags.h"

#include <QCheckBox>

namespace {

QString VerbOf(MainWindow::Queue queue)
{
    switch (queue) {
    case MainWindow::Queue::Encode:
        return QStringLiteral("Encoding");
    case MainWindow::Queue::Decode:
        return QStringLiteral("Decoding");
    case MainWindow::Queue::Convert:
        return QStringLiteral("Converting");
    }
    return {};
}

} // namespace

QueuedPendingTags MainWindow::pendingTagsOf(const JobList &queue, PendingTagSet &tags)
{
    // The files at work stand near the top of the queue: the search ends early.
    const auto rowOf = [&queue](const QString &source) { return int(queue.fullPaths().indexOf(source)); };
    QueuedPendingTags pending;
    // The row is looked up at each call, so rows removed earlier are allowed for; with queue [a,
    // b, c], source "b" writes tags.at(1). A source no longer queued, or a row past the tag set,
    // writes nothing and gives an empty string.
    pending.write = [this, rowOf, &tags](const QString &source, const QString &file, const QString &shownAs) {
        const int row = rowOf(source);
        return row < 0 || row >= tags.count() ? QString() : tagWriter_.write(tags.at(row), file, shownAs);
    };
    pending.drop = [rowOf, &tags](const QString &source) {
        const int row = rowOf(source);
        if (row >= 0 && row < tags.count())
            tags.removeAt(row);
    };
    return pending;
}

void MainWindow::runBatch(Queue which)
{
    // One batch at a time; the decoding window is there from start-up.
    if (batchRunning() || (which != Queue::Encode && !decForm_))
        return;
    JobList &queue = queueOf(which);
    if (queue.isEmpty())
        return;
    beginBatch();
    PendingTagSet *tags = tagsOf(which);
    const Settings settings = currentSettings();
    BatchRuns runs(
        which, settings, startDir, settings.filesAtOnce, [this] { return queuedSources(); },
        tags ? pendingTagsOf(queue, *tags) : QueuedPendingTags{});
    QueuePage *page = pageOf(which);

    WindowBatch batch;
    batch.verb = VerbOf(which);
    batch.queue = &queue;
    batch.mainWindow = this;
    batch.filesAtOnce = settings.filesAtOnce;
    // makeRun keeps the last RunQuestions it was handed and beforeRemoval uses that one, so
    // beforeRemoval relies on a makeRun call before it; both lambdas hold runs and questions by
    // reference, locals that live until runBatch returns.
    RunQuestions *questions = nullptr;
    batch.makeRun = [&runs, &questions](const QString &source, RunQuestions &asked) {
        questions = &asked;
        return runs.make(source, asked);
    };
    batch.beforeRemoval = [&runs, &questions](const QString &source, const RunResult &result) {
        runs.beforeRemoval(source, result, *questions);
    };
    batch.showAlone = [this](FileRun &run) { ShowRunAlone(run, decForm_, this); };
    batch.showCount = [page](int) { page->updateCounter(); };
    batch.rereadSources = [page] { page->fileList->update(); };
    if (which == Queue::Convert) {
        // The box "Delete source files after encoding" is ticked while a
        // conversion runs: each temporary WAV goes once it is encoded.
        const bool deleteSourceWas = configure->deletesource->isChecked();
        configure->deletesource->setChecked(true);
        batch.captionBackBeforeBox = true;
        batch.beforeBox = [this, deleteSourceWas] { configure->deletesource->setChecked(deleteSourceWas); };
    }
    RunBatchInWindow(batch);
    endBatch();
}

void MainWindow::onEncodeStart()
{
    runBatch(Queue::Encode);
}

void MainWindow::onDecodeStart()
{
    runBatch(Queue::Decode);
}

void MainWindow::onConvertStart()
{
    runBatch(Queue::Convert);
}
