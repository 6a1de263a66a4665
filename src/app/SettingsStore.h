#pragma once

#include "app/core/Settings.h"

#include <QString>

class ConfigurePage;
class DirectoryList;
class DriveBox;

// The controls that show the settings: the Configure page and the three
// browsers. The settings file itself is read and written in the core
// (app/core/SettingsFile.h); here the settings meet the widgets.
struct SettingsControls {
    struct Browser {
        DriveBox *drive = nullptr;
        DirectoryList *dirList = nullptr;
    };
    ConfigurePage *configure = nullptr;
    Browser encoder;
    Browser decoder;
    Browser converter;
    // The default of a stored browser directory that is missing from the file.
    QString startDir;
};

enum class SettingsLoad {
    Loaded,   // every key was read into the controls
    FirstRun, // no readable file: nothing was read
    Stopped,  // a stored directory could not be entered: an error box was shown
};

// Shows `settings` in the controls, in the order that keeps the controls' side
// effects as if the user had set them (a drive box change runs its page's
// drive-change handler, a directory list change its file list). The codec's
// own change handler does not run. A browser directory that cannot be entered
// shows its error box and stops: the controls after it keep what they showed.
// The decoder's "Always overwrite" is not shown (the file does not keep it).
SettingsLoad ShowSettings(const Settings &settings, const SettingsControls &controls);

// The settings as the controls show them now.
Settings SettingsShown(const SettingsControls &controls);

// What a first run shows beyond the Configure page's design state: the
// decoder's priority and output format of a file without their keys
// ("Normal", "wav"), so that a decode works before anything is chosen.
void ShowFirstRunChoices(const SettingsControls &controls);

// Reads the file at path into the controls (ShowSettings).
SettingsLoad LoadSettingsFile(const QString &path, const SettingsControls &controls);

// Writes the controls into the file at path, keeping the file's other lines.
// The file is replaced in one step: on failure the error box "Unable to write
// to MFTW.INI." is shown, the old file is untouched and the result is false.
bool SaveSettingsFile(const QString &path, const SettingsControls &controls);
