#include "app/MainForm.h"

#include "app/ConfigurePage.h"
#include "encode/EncodeBatch.h"
#include "encode/core/EncoderSettings.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "tags/core/PendingTags.h"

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
    settings.priorityIndex = configure->EncPrio->currentIndex();
    settings.alwaysOverwrite = configure->EncAOW->isChecked();
    settings.leaveInSource = configure->leavesource->isChecked();
    settings.deleteSource = configure->deletesource->isChecked();
    settings.outputDir = configure->encout->text();
    return settings;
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
    context.readSettings = [this] { return encoderSettings(); };
    context.writePendingTags = [this](const QString &file, const QString &shownAs) {
        WritePendingEntry(encodeTags.at(0), MP3Tag, file, shownAs);
    };
    context.queuedSources = [this] { return queuedSources(); };
    context.dropPendingTags = [this] { encodeTags.removeFirst(); };
    context.showCount = [this](int) { encPage->updateCounter(); };
    context.rereadSources = [this] { encPage->fileList->update(); };
    RunEncodeBatch(context);
    endBatch();
}
