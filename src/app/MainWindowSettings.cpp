/*
 * Connects the main window to the settings store. controlsOf gathers the Configure page, each
 * page's drive box and directory list, and the start directory into one bundle. Loading, saving
 * and reading the shown settings each pass that bundle, with the path from SettingsFilePath, to
 * the store.
 */
#include "app/MainWindow.h"

#include "app/SettingsStore.h"
#include "queues/QueuePage.h"
#include "settings/core/SettingsLocation.h"

#include <QTabWidget>

namespace {

SettingsControls controlsOf(const MainWindow &form)
{
    SettingsControls controls;
    controls.configure = form.configure;
    controls.encoder = {form.encPage->drive, form.encPage->dirList};
    controls.decoder = {form.decPage->drive, form.decPage->dirList};
    controls.converter = {form.convPage->drive, form.convPage->dirList};
    controls.startDir = form.startDir;
    return controls;
}

} // namespace

bool MainWindow::loadSettings()
{
    const SettingsControls controls = controlsOf(*this);
    switch (LoadSettingsFile(SettingsFilePath(), controls)) {
    case SettingsLoad::Loaded:
        return true;
    case SettingsLoad::FirstRun:
        ShowFirstRunChoices(controls);
        // Nothing was read, so the main board turns to the Configure page.
        MainBoard->setCurrentIndex(ConfigurePageIndex);
        return true;
    case SettingsLoad::Stopped:
        return false;
    }
    // Reached only for a value outside the enum, which counts as a stopped load.
    return false;
}

bool MainWindow::saveSettings()
{
    return SaveSettingsFile(SettingsFilePath(), controlsOf(*this));
}

Settings MainWindow::currentSettings() const
{
    return SettingsShown(controlsOf(*this));
}
