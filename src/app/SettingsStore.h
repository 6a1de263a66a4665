#pragma once

#include <QString>

class ConfigurePage;
class DirectoryList;
class DriveBox;

// The controls the settings file is read into and written from.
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

// Reads the file at path into the controls, in the order that keeps the
// controls' side effects as if the user had set them (a drive box change runs
// its page's drive-change handler, a directory list change its file list).
SettingsLoad LoadSettingsFile(const QString &path, const SettingsControls &controls);

// Writes the controls into the file at path, keeping the file's other lines.
// The file is replaced in one step: on failure the error box "Unable to write
// to MFTW.INI." is shown, the old file is untouched and the result is false.
bool SaveSettingsFile(const QString &path, const SettingsControls &controls);

// The text stored for a browser directory: the directory itself, or empty when
// reading it back would give another path (line breaks, blanks or control
// characters at either end, more characters than a value can hold).
QString StoredDirectoryText(const QString &directory);
