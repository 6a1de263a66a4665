/*
 * Runs a page's queue one file at a time and ends every kind of batch the same way. RunQueueBatch
 * works on entry 0, removes it when it went well and repeats until the queue is empty or a file
 * fails. EndQueueBatch then shows the outcome box, re-reads the sources and restores the caption,
 * in the order the frame asks for.
 */
#include "queues/QueueBatch.h"

#include "queues/core/JobList.h"
#include "ui/core/ApplicationTitle.h"
#include "ui/core/Prompter.h"

#include <QWidget>

bool RunQueueBatch(const QueueBatch &batch)
{
    JobList &queue = *batch.queue;
    if (queue.isEmpty())
        return true;

    // The caption is read before the loop overwrites it, so EndQueueBatch can put it back; with no
    // main window it stays empty.
    const QString caption = batch.mainWindow ? batch.mainWindow->windowTitle() : QString();
    const int total = queue.count();
    bool done = true;
    do {
        if (batch.mainWindow) {
            // The file number is total minus the entries left plus one: with 5 queued and 3 left,
            // the caption reads "Encoding 3 of 5".
            batch.mainWindow->setWindowTitle(batch.verb + QLatin1Char(' ')
                                             + QString::number(total - queue.count() + 1)
                                             + QStringLiteral(" of ") + QString::number(total));
        }
        if (batch.beforeEachFile)
            batch.beforeEachFile();
        if (!batch.runHead(queue.fullPath(0))) {
            done = false;
            break;
        }
        if (batch.beforeRemoval)
            batch.beforeRemoval();
        // Removal comes only after runHead returned true, so a file that failed or was cancelled
        // stays at entry 0 for a later run.
        queue.removeFirst();
        if (batch.showCount)
            batch.showCount(queue.count());
    } while (!queue.isEmpty());

    EndQueueBatch(batch, caption, done);
    return done;
}

void EndQueueBatch(const BatchFrame &batch, const QString &caption, bool done)
{
    // The lambda restores both the window caption and the application's title, and it runs exactly
    // once, either before or after the box.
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
