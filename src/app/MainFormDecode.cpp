/*
 * Starts a decode batch only when no batch runs, the decoding window exists and the queue is not
 * empty.
 */
#include "app/MainForm.h"

#include "decode/DecodeBatch.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"

void TMainForm::decstartClick()
{
    if (batchRunning() || !decForm_)
        return; // one batch at a time
    if (decodeQueue.isEmpty())
        return;
    beginBatch();
    DecodeBatchContext context;
    context.queue = &decodeQueue;
    context.mainWindow = this;
    context.decoder = decForm_;
    // Decoder settings are read at each call; filesAtOnce is read once, before the batch.
    context.readSettings = [this] { return currentSettings().decoder; };
    context.showCount = [this](int) { decPage->updateCounter(); };
    context.rereadSources = [this] { decPage->fileList->update(); };
    context.queuedSources = [this] { return queuedSources(); };
    context.filesAtOnce = currentSettings().filesAtOnce;
    RunDecodeBatch(context);
    endBatch();
}
