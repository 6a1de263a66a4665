/*
 * Moves the settings between the settings file and the form's controls: controlsOf gathers the
 * Configure page, each working page's drive and directory list and the start directory, and
 * LoadSettings and SaveSettings hand that set with SettingsFilePath() to the settings store.
 */
#include "app/MainForm.h"

#include "app/ConfigurePage.h"
#include "app/SettingsStore.h"
#include "queues/QueuePage.h"
#include "settings/core/SettingsLocation.h"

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
        // A first run counts as a success and shows the Configure page.
        MainBoard->setCurrentIndex(ConfigurePageIndex);
        return true;
    case SettingsLoad::Stopped:
        return false;
    }
    // Reached only for a value outside the three cases.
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
