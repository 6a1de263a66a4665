#include "batch/WindowBatch.h"

#include "batch/BatchWindow.h"
#include "queues/core/JobList.h"
#include "ui/core/ApplicationTitle.h"
#include "ui/core/Prompter.h"

#include <QEventLoop>
#include <QThread>
#include <QWidget>

namespace {

// The end of a batch whose files' work is over: beforeBox, the outcome box,
// the re-read, and `caption` back on the main window and as the application's
// title (before or after the box, as the batch says).
void EndBatch(const WindowBatch &batch, const QString &caption, bool done)
{
    const auto restoreCaption = [&] {
        if (batch.mainWindow)
            batch.mainWindow->setWindowTitle(caption);
        SetApplicationTitle(caption);
    };
    if (batch.captionBackBeforeBox)
        restoreCaption();
    if (batch.beforeBox)
        batch.beforeBox();
    // Unless asked otherwise, the box comes while the caption still counts the files.
    prompter().information(batch.verb + (done ? QStringLiteral(" Done") : QStringLiteral(" Canceled")));
    if (batch.rereadSources)
        batch.rereadSources();
    if (!batch.captionBackBeforeBox)
        restoreCaption();
}

// One file at a time: no window of the batch's own; each run shows itself.
bool RunAlone(const WindowBatch &batch, BatchRunner &runner)
{
    bool done = false;
    QEventLoop loop;
    QObject::connect(&runner, &BatchRunner::fileStarted, &loop, [&](int number, const QString &) {
        if (batch.mainWindow)
            batch.mainWindow->setWindowTitle(batch.verb + QLatin1Char(' ') + QString::number(number)
                                             + QStringLiteral(" of ") + QString::number(runner.total()));
        if (batch.showAlone)
            batch.showAlone(*runner.runOf(number));
    });
    QObject::connect(&runner, &BatchRunner::batchFinished, &loop, [&](bool allDone) {
        done = allDone;
        loop.quit();
    });
    runner.start();
    loop.exec();
    return done;
}

bool RunInBatchWindow(const WindowBatch &batch, BatchRunner &runner)
{
    // The boxes of the running files carry the batch's word in their title
    // bar, as those of a file's own progress window do.
    SetApplicationTitle(batch.verb);
    BatchWindow form(runner, batch.verb, batch.mainWindow, batch.mainWindow);
    bool done = false;
    QObject::connect(&runner, &BatchRunner::batchFinished, &form, [&](bool allDone) {
        done = allDone;
        form.accept();
    });
    runner.start();
    form.exec();
    return done;
}

} // namespace

bool RunBatchInWindow(const WindowBatch &batch)
{
    Q_ASSERT(!batch.mainWindow || QThread::currentThread() == batch.mainWindow->thread());
    JobList &queue = *batch.queue;
    if (queue.isEmpty())
        return true;

    const QString caption = batch.mainWindow ? batch.mainWindow->windowTitle() : QString();
    BatchRunner runner(queue, batch.makeRun, batch.filesAtOnce, FailureRule::StopAtFirstFailure);
    runner.setBeforeRemoval(batch.beforeRemoval);
    QObject::connect(&runner, &BatchRunner::fileFinished, &runner,
                     [&](int, const QString &, const RunResult &result) {
                         if (result.goOn() && batch.showCount)
                             batch.showCount(queue.count());
                     });
    const bool done = batch.filesAtOnce > 1 ? RunInBatchWindow(batch, runner) : RunAlone(batch, runner);
    EndBatch(batch, caption, done);
    return done;
}
