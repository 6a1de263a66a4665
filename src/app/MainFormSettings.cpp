#include "app/MainForm.h"

#include "app/ConfigurePage.h"
#include "app/SettingsStore.h"
#include "app/core/SettingsLocation.h"
#include "queues/DirectoryList.h"
#include "queues/QueuePage.h"

#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>

namespace {

SettingsControls controlsOf(const TMainForm &form)
{
    SettingsControls controls;
    controls.configure = form.configure;
    controls.encoder = {form.encPage->drive, form.encPage->dirList};
    controls.decoder = {form.decPage->drive, form.decPage->dirList};
    controls.converter = {form.convPage->drive, form.convPage->dirList};
    controls.startDir = form.StartDir;
    return controls;
}

} // namespace

bool TMainForm::LoadSettings()
{
    switch (LoadSettingsFile(SettingsFilePath(), controlsOf(*this))) {
    case SettingsLoad::Loaded:
        return true;
    case SettingsLoad::FirstRun:
        MainBoard->setCurrentIndex(ConfigurePageIndex);
        return true;
    case SettingsLoad::Stopped:
        return false;
    }
    return false;
}

bool TMainForm::SaveSettings()
{
    return SaveSettingsFile(SettingsFilePath(), controlsOf(*this));
}

int TMainForm::filesAtOnce() const
{
    return configure->FilesAtOnce->value();
}

Settings TMainForm::currentSettings() const
{
    Settings settings;
    settings.encoder = encoderSettings();
    settings.decoder = decoderSettings();
    settings.converter = {configure->convtmpdir->text(), configure->convout->text()};
    settings.browsers = {encPage->dirList->directory(), decPage->dirList->directory(),
                         convPage->dirList->directory()};
    settings.filesAtOnce = filesAtOnce();
    return settings;
}
