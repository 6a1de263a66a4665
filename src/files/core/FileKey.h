#pragma once

#include <QString>

// One text for every spelling of the same file path (a directory reached
// through "..", a symbolic link or a doubled separator): the canonical path of
// its directory, when that exists, followed by the file's name. Batches use it
// to know whether an output is one they have already written.
QString FileKey(const QString &path);

// Whether two paths name the same file: the same key, or, where both exist,
// the same file on disk (one a link to the other included).
bool IsSameFile(const QString &a, const QString &b);
