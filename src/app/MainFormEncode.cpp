/*
 * Starts an encode batch and supplies what it reads. encoderSettings copies the Configure page's
 * encoder controls into an EncoderSettings. pendingTagsOf turns a queue and its tag list into
 * write and drop callbacks keyed by source path. encstartClick fills the context and runs the
 * batch between beginBatch and endBatch; no decoding window is needed.
 */
#include "app/MainForm.h"

#include "app/ConfigurePage.h"
#include "encode/EncodeBatch.h"
#include "encode/core/EncoderSettings.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

EncoderSettings TMainForm::encoderSettings() const
{
    EncoderSettings settings;
    settings.codec = configure->Codec->currentText();
    for (int i = 0; i < configure->Codec->count(); ++i)
        settings.codecItems.append(configure->Codec->itemText(i));
    settings.mode = configure->Mode->currentText();
    settings.bitrate = configure->Bitrate->currentText();
    settings.layer = configure->Layer->currentText();
    // The index, not the text, is passed on: -1 while the box shows its hint or text that equals
    // no item.
    settings.priorityIndex = configure->EncPrio->currentIndex();
    settings.alwaysOverwrite = configure->EncAOW->isChecked();
    settings.leaveInSource = configure->leavesource->isChecked();
    settings.deleteSource = configure->deletesource->isChecked();
    settings.outputDir = configure->encout->text();
    return settings;
}

QueuedPendingTags TMainForm::pendingTagsOf(const JobList &queue, PendingTagSet &tags)
{
    // The files at work stand near the top of the queue: the search ends early.
    const auto rowOf = [&queue](const QString &source) { return int(queue.fullPaths().indexOf(source)); };
    QueuedPendingTags pending;
    pending.write = [this, rowOf, &tags](const QString &source, const QString &file, const QString &shownAs) {
        const int row = rowOf(source);
        // A row outside the tag list writes nothing and returns an empty string.
        return row < 0 || row >= tags.count() ? QString() : tagWriter_.write(tags.at(row), file, shownAs);
    };
    // tags is captured by reference, so dropping removes the entry from the window's own list and
    // shifts the later rows up along with the queue's.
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
    // The settings are read from the controls each time the batch asks, not copied once here.
    context.readSettings = [this] { return encoderSettings(); };
    context.pendingTags = pendingTagsOf(encodeQueue, encodeTags);
    context.filesAtOnce = filesAtOnce();
    context.queuedSources = [this] { return queuedSources(); };
    context.showCount = [this](int) { encPage->updateCounter(); };
    context.rereadSources = [this] { encPage->fileList->update(); };
    RunEncodeBatch(context);
    endBatch();
}
