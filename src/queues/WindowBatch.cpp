#include "queues/WindowBatch.h"

#include "queues/BatchForm.h"
#include "queues/core/JobList.h"

bool RunBatchInWindow(const WindowBatch &batch)
{
    JobList &queue = *batch.queue;
    if (queue.isEmpty())
        return true;

    const QString caption = batch.mainWindow ? batch.mainWindow->windowTitle() : QString();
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
