#include "app/MainForm.h"

#include "encode/EncodeBatch.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "tags/core/PendingTags.h"

QueuedPendingTags TMainForm::pendingTagsOf(const JobList &queue, PendingTagSet &tags)
{
    // The files at work stand near the top of the queue: the search ends early.
    const auto rowOf = [&queue](const QString &source) { return int(queue.fullPaths().indexOf(source)); };
    QueuedPendingTags pending;
    pending.write = [this, rowOf, &tags](const QString &source, const QString &file, const QString &shownAs) {
        const int row = rowOf(source);
        return row < 0 || row >= tags.count()
            ? QString()
            : WritePendingEntryOrSayWhy(tags.at(row), MP3Tag, file, shownAs);
    };
    pending.drop = [rowOf, &tags](const QString &source) {
        const int row = rowOf(source);
        if (row >= 0 && row < tags.count())
            tags.removeAt(row);
    };
    return pending;
}

void TMainForm::encstartClick()
{
    if (batchRunning())
        return; // one batch at a time
    if (encodeQueue.isEmpty())
        return;
    beginBatch();
    EncodeBatchContext context;
    context.queue = &encodeQueue;
    context.mainWindow = this;
    context.startDir = StartDir;
    context.readSettings = [this] { return currentSettings().encoder; };
    context.pendingTags = pendingTagsOf(encodeQueue, encodeTags);
    context.filesAtOnce = currentSettings().filesAtOnce;
    context.queuedSources = [this] { return queuedSources(); };
    context.showCount = [this](int) { encPage->updateCounter(); };
    context.rereadSources = [this] { encPage->fileList->update(); };
    RunEncodeBatch(context);
    endBatch();
}
