#include "app/MainForm.h"

#include "app/ConfigurePage.h"
#include "convert/ConvertBatch.h"
#include "decode/core/DecoderSettings.h"
#include "encode/core/EncoderSettings.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "tags/core/PendingTags.h"

#include <QCheckBox>
#include <QLabel>

void TMainForm::ConvertClick()
{
    if (batchRunning() || !decForm_)
        return; // one batch at a time
    if (convertQueue.isEmpty())
        return;
    beginBatch();
    ConvertBatchContext context;
    context.queue = &convertQueue;
    context.mainWindow = this;
    context.decoder = decForm_;
    context.startDir = StartDir;
    context.readDirs = [this] {
        return ConverterDirs{configure->convtmpdir->text(), configure->convout->text()};
    };
    context.readDecoderSettings = [this] { return decoderSettings(); };
    context.readEncoderSettings = [this] { return encoderSettings(); };
    context.deleteSourceTicked = [this] { return configure->deletesource->isChecked(); };
    context.setDeleteSource = [this](bool ticked) { configure->deletesource->setChecked(ticked); };
    context.pendingTags = pendingTagsOf(convertQueue, convertTags);
    context.filesAtOnce = filesAtOnce();
    context.queuedSources = [this] { return queuedSources(); };
    context.showCount = [this](int) { convPage->updateCounter(); };
    context.rereadSources = [this] { convPage->fileList->update(); };
    RunConvertBatch(context);
    endBatch();
}
