#pragma once

#include <QString>

// The question asked before an existing file of that name is replaced.
inline QString OverwriteQuestion(const QString &path)
{
    return QStringLiteral("The file ") + path + QStringLiteral(" exists\rDo you want to overwrite ?");
}
