#pragma once

#include <QString>

// Name helpers shared by the queues, the batches and the tag sets.
// Paths use the native separator ('/' here); every rule that looks for
// "the last separator" looks for the last '/'.

// A file's suffix is the text after the last dot of its name (the part of the
// path after its last '/'), unless that dot is the name's first character:
// "a.b.mpga" has "mpga", "song.flac" "flac", ".hidden" and "tune" none. A
// dot in a directory's name never counts ("/a.b/tune" has none).

// The suffix of the file a path names, as written; empty without one.
QString FileSuffix(const QString &path);

// The file name (no directory) of what is made from `sourcePath`: its name
// with its suffix, whatever its length, replaced by `suffix`, or with
// "." + suffix appended when it has none. "/music/SONG.WAV" + "mp3" gives
// "SONG.mp3", "a.b.mpga" + "wav" "a.b.wav", "tune" + "wav" "tune.wav",
// ".hidden" + "wav" ".hidden.wav". Every output, staged file and temporary
// file named after its source is named here.
QString OutputFileName(const QString &sourcePath, const QString &suffix);

// Upper-cases the ASCII letters a to z only; every other character stays.
QString UpperAscii(const QString &text);

// A path as shown to the user: control characters (a line break in a name)
// shown as '?' so that it keeps to one line.
QString ShownPath(const QString &path);

// A directory text as joined to file names: one separator appended unless the
// text already ends in one (a volume root such as "/" is left unchanged).
QString WithTrailingSeparator(const QString &directory);

// The part of a path up to and including its last separator; empty without one.
QString DirectoryPart(const QString &path);
