#pragma once

#include <QString>

// Name helpers shared by the queues, the batches and the tag sets.
// Paths use the native separator ('/' here); every rule that looks for
// "the last separator" looks for the last '/'.

// The file name of a full path with its last three characters replaced by ext:
// "/music/SONG.WAV" + "mp3" gives "SONG.mp3", "/a/clip.mpeg" + "wav" gives "clip.mwav".
// The last character is never taken as the separator.
QString BaseNameWithExt(const QString &fullPath, const QString &ext);

// The last three characters of a text, or the whole text when it is shorter.
QString LastThreeChars(const QString &text);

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
