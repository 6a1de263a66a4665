#include "queues/WindowBatch.h"

#include "queues/BatchForm.h"
#include "queues/core/JobList.h"
#include "ui/core/ApplicationTitle.h"

bool RunBatchInWindow(const WindowBatch &batch)
{
    JobList &queue = *batch.queue;
    if (queue.isEmpty())
        return true;

    const QString caption = batch.mainWindow ? batch.mainWindow->windowTitle() : QString();
    // The boxes of the running files carry the batch's word in their title
    // bar, as those of a file's own progress window do; EndQueueBatch puts
    // the caption back.
    SetApplicationTitle(batch.verb);
    BatchRunner runner(queue, batch.makeRun, batch.filesAtOnce, FailureRule::StopAtFirstFailure);
    runner.setBeforeRemoval(batch.beforeRemoval);
    TBatchForm form(runner, batch.verb, batch.mainWindow, batch.mainWindow);
    bool done = false;
    QObject::connect(&runner, &BatchRunner::fileFinished, &form,
                     [&](int, const QString &, const RunResult &result) {
                         if (result.goOn() && batch.showCount)
                             batch.showCount(queue.count());
                     });
    QObject::connect(&runner, &BatchRunner::batchFinished, &form, [&](bool allDone) {
        done = allDone;
        form.accept();
    });
    runner.start();
    form.exec();

    EndQueueBatch(batch, caption, done);
    return done;
}
