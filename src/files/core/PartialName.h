#pragma once

#include <QString>

// A file is written under this name, hidden beside its final name, and renamed
// to the final name only once it is complete and on disk: a crash or a kill
// leaves at most this file, never a cut-off one under the final name. The next
// write aimed at the same final name replaces or removes it. The stand-in
// encoders (tools/encoders) follow the same rule with the same name.
inline const QString PartialNameSuffix = QStringLiteral(".tonewright-part");

inline QString PartialNameFor(const QString &finalPath)
{
    const qsizetype slash = finalPath.lastIndexOf(QLatin1Char('/'));
    return finalPath.left(slash + 1) + QLatin1Char('.') + finalPath.mid(slash + 1) + PartialNameSuffix;
}
