#pragma once

#include <QString>

// Where the conversion keeps its temporary WAV files: a subdirectory of the
// converter's temporary directory that only the conversion writes. What lies
// there is the conversion's own, so it replaces an old temporary WAV without
// asking; a WAV file of the user's in the temporary directory itself is never
// read, replaced or deleted.

// The subdirectory's name.
extern const QString ConvertWorkDirName;   // ".tonewright-convert"

// The working directory below temporaryDir (with or without its trailing
// separator), ending in '/'.
QString ConvertWorkDir(const QString &temporaryDir);

// The temporary WAV of a queued MP3 file: the working directory followed by
// the source's name with its last three characters replaced by "wav"
// ("/music/song.mp3" gives ".../.tonewright-convert/song.wav").
QString TemporaryWavFor(const QString &temporaryDir, const QString &source);

// Makes the working directory when it is missing. The temporary directory
// itself must exist: it is the user's choice and is never made here. Empty
// when the working directory is there, else the reason in words.
QString PrepareConvertWorkDir(const QString &temporaryDir);

// Removes the working directory when nothing is left in it.
void TidyConvertWorkDir(const QString &temporaryDir);
