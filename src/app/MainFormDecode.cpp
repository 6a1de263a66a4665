#include "app/MainForm.h"

#include "app/ConfigurePage.h"
#include "decode/DecodeBatch.h"
#include "decode/core/DecoderSettings.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

DecoderSettings TMainForm::decoderSettings() const
{
    DecoderSettings settings;
    settings.outputDir = configure->decout->text();
    settings.format = configure->DecOpF->currentText();
    settings.priorityIndex = configure->DecPrio->currentIndex();
    settings.alwaysOverwrite = configure->DecAOW->isChecked();
    return settings;
}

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
    context.readSettings = [this] { return decoderSettings(); };
    context.showCount = [this](int) { decPage->updateCounter(); };
    context.rereadSources = [this] { decPage->fileList->update(); };
    context.queuedSources = [this] { return queuedSources(); };
    context.filesAtOnce = filesAtOnce();
    RunDecodeBatch(context);
    endBatch();
}
