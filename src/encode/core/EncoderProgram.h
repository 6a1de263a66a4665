#pragma once

#include <QString>

// The user's own encoder directory: $XDG_DATA_HOME/Tonewright/ (by default
// ~/.local/share/Tonewright/), ending in '/'; empty when there is no
// home directory to put it in.
QString UserEncoderDir();

// Where the program of an encoder lies, given its name below the start
// directory ("mp3.dll", "bladeenc/bladeenc.exe", "encoder/plugger.exe"): the
// user's own file of that name below UserEncoderDir() when there is one (an
// installed start directory is not the user's to change), else the one below
// startDir. No other place is ever looked at.
QString EncoderProgramPath(const QString &relative, const QString &startDir);
