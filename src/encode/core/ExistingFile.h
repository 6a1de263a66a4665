#pragma once

#include <QString>

// True when something of that name exists and is not a directory: an encoder
// program to run, or an output file that a run would replace.
bool IsExistingFile(const QString &path);
