#pragma once

#include <QString>

// One text for every spelling of the same file path (a directory reached
// through "..", a symbolic link or a doubled separator): the canonical path of
// its directory, when that exists, followed by the file's name. Batches use it
// to know whether an output is one they have already written.
QString FileKey(const QString &path);
