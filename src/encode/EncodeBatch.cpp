#include "encode/EncodeBatch.h"

#include "encode/EncodeFile.h"
#include "queues/core/JobList.h"
#include "ui/core/Prompter.h"

#include <QGuiApplication>
#include <QWidget>

void RunEncodeBatch(const EncodeBatchContext &context)
{
    JobList &queue = *context.queue;
    if (queue.isEmpty())
        return;

    const QString caption = context.mainWindow ? context.mainWindow->windowTitle() : QString();
    const int total = queue.count();
    bool done = true;
    do {
        if (context.mainWindow) {
            context.mainWindow->setWindowTitle(QStringLiteral("Encoding ")
                                               + QString::number(total - queue.count() + 1)
                                               + QStringLiteral(" of ") + QString::number(total));
        }
        const QString source = queue.fullPath(0);
        const EncoderSettings settings = context.readSettings();
        const QString outputDir = EncodeOutputDir(source, settings);
        if (!EncodeFile(source, outputDir, settings, context.startDir, context.mainWindow)) {
            done = false;
            break;
        }
        if (context.writePendingTags)
            context.writePendingTags(outputDir);
        queue.removeFirst();
        if (context.showCount)
            context.showCount(queue.count());
    } while (!queue.isEmpty());

    prompter().information(done ? QStringLiteral("Encoding Done")
                                : QStringLiteral("Encoding Canceled"));
    if (context.rereadSources)
        context.rereadSources();
    if (context.mainWindow)
        context.mainWindow->setWindowTitle(caption);
    QGuiApplication::setApplicationDisplayName(caption);
}
