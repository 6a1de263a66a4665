#include "app/MainForm.h"

#include "app/ConfigurePage.h"
#include "decode/core/DecoderSettings.h"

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
