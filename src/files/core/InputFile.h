#pragma once

#include <QString>

// An input file of the user's (a source to decode, convert, encode or
// preview) is read only when it is a regular file, or a symbolic link to one.
// A named pipe, a device or a socket put where a file was expected is refused
// with its reason: opening a named pipe for reading would wait for a writer
// that never comes, and reading a device would not end.

// Empty when `path` names a regular file (through any links), else the
// reason in plain words ("it is a named pipe, not a regular file"; the
// system's reason when it cannot be looked at). Never opens the file.
QString InputFileProblem(const QString &path);

// Opens `path` for reading without waiting: O_NONBLOCK until the open file is
// known to be a regular file, then back to blocking reads. The descriptor
// (close-on-exec), or -1 with the reason in *reason.
int OpenInputFile(const QString &path, QString *reason);
