#include "app/MainForm.h"

#include "app/ConfigurePage.h"
#include "encode/core/EncoderSettings.h"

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
