#pragma once

#include <QString>

// Where the settings file lives: $XDG_CONFIG_HOME/Tonewright/MFTW.INI, or
// ~/.config/Tonewright/MFTW.INI when XDG_CONFIG_HOME is unset or not absolute.
// The directory is created when the file is first saved.
QString SettingsFilePath();

// The file's bare name, as the error box of a failed save names it.
inline constexpr const char *kSettingsFileName = "MFTW.INI";
