/*
 * Starts a convert batch from the convert queue. It fills a ConvertBatchContext with callbacks
 * into this window, then runs the batch between beginBatch and endBatch.
 */
#include "app/MainForm.h"

#include "app/ConfigurePage.h"
#include "convert/ConvertBatch.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "tags/core/PendingTags.h"

#include <QCheckBox>

void TMainForm::ConvertClick()
{
    if (batchRunning() || !decForm_)
        return; // one batch at a time
    // An empty queue returns before beginBatch, so every beginBatch is matched by the endBatch
    // below.
    if (convertQueue.isEmpty())
        return;
    beginBatch();
    ConvertBatchContext context;
    context.queue = &convertQueue;
    context.mainWindow = this;
    context.decoder = decForm_;
    context.startDir = StartDir;
    // These lambdas call currentSettings on each use, so they read the settings at that moment;
    // filesAtOnce, by contrast, is read once here.
    context.readDirs = [this] {
        const ConverterSettings converter = currentSettings().converter;
        return ConverterDirs{converter.temporaryDir, converter.outputDir};
    };
    context.readDecoderSettings = [this] { return currentSettings().decoder; };
    context.readEncoderSettings = [this] { return currentSettings().encoder; };
    context.deleteSourceTicked = [this] { return configure->deletesource->isChecked(); };
    context.setDeleteSource = [this](bool ticked) { configure->deletesource->setChecked(ticked); };
    // Tags are matched to convertQueue rows by source path.
    context.pendingTags = pendingTagsOf(convertQueue, convertTags);
    context.filesAtOnce = currentSettings().filesAtOnce;
    context.queuedSources = [this] { return queuedSources(); };
    context.showCount = [this](int) { convPage->updateCounter(); };
    context.rereadSources = [this] { convPage->fileList->update(); };
    RunConvertBatch(context);
    endBatch();
}
