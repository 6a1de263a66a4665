#pragma once

#include "app/core/Settings.h"

#include <QString>
#include <optional>

class IniFile;

// The settings file's keys and what each holds. Every section and key name,
// the order a save writes the keys in (a new file lists them so) and what a
// missing key gives live in SettingsFile.cpp and nowhere else; the window and
// tonewright-cli read the same Settings through ReadSettings.
//
// What reading gives, key by key:
// - texts (codec, mode, layer) as stored; the bitrate as stored after one
//   blank, as the bitrate box shows its items ("  32 Kbit/s", the file keeps
//   them trimmed);
// - flags: a number other than 0; missing or not a number: off;
// - list choices (encoder priority, decoder priority, decoder output format)
//   stored as the list's index: an index outside the list is no choice (-1,
//   an empty format); missing or not a number: the encoder's "Normal" (3),
//   the decoder's "Normal" (2), "wav" (0);
// - directories (outputs, the converter's temporary directory) always end in
//   a separator, since file names are joined to them; missing or empty: the
//   home directory, for the temporary directory the system's;
// - a browser's directory as stored; missing: startDir; empty: the browser
//   stays where it starts;
// - files at once: missing or not a number: 1; brought within 1 and
//   MostFilesAtOnce().
// The decoder's "Always overwrite" is not kept: reading gives it off.
Settings ReadSettings(const IniFile &file, const QString &startDir);

// Writes every key into `file`: a key replaces its value in place, a missing
// one joins its section, a missing section goes at the end; every other line
// stays as it was. A browser directory that would read back as another path
// is stored empty (StoredDirectoryText).
void WriteSettings(IniFile &file, const Settings &settings);

// What a file without any key gives: the defaults of every option.
Settings DefaultSettings(const QString &startDir);

// The settings of the file at `path`; none when it cannot be read (the first
// run: there is no file yet).
std::optional<Settings> ReadSettingsFile(const QString &path, const QString &startDir);

// Writes `settings` into the file at `path`, keeping its other lines, and
// replaces the file in one step. False when the file is there but cannot be
// read (it is never replaced by a file without its lines) or cannot be
// written; the old file is then untouched.
bool WriteSettingsFile(const QString &path, const Settings &settings);

// The text stored for a browser directory: the directory itself, or empty when
// reading it back would give another path (line breaks, blanks or control
// characters at either end, more characters than a value can hold).
QString StoredDirectoryText(const QString &directory);

// The most files a batch of the window works on at once: this machine's
// processor cores (at least 1).
int MostFilesAtOnce();
