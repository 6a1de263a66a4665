/*
 * Compares paths by a key of canonical directory plus name, then by the canonical paths of
 * existing files.
 */
#include "files/core/FileKey.h"

#include <QFileInfo>

QString FileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString directory = QFileInfo(info.path()).canonicalFilePath();
    // A directory that does not exist has no canonical path; its absolute path, unresolved, stands
    // in.
    return (directory.isEmpty() ? info.absolutePath() : directory) + QLatin1Char('/') + info.fileName();
}

bool IsSameFile(const QString &a, const QString &b)
{
    if (FileKey(a) == FileKey(b))
        return true;
    const QFileInfo left(a);
    const QFileInfo right(b);
    return left.exists() && right.exists() && left.canonicalFilePath() == right.canonicalFilePath();
}
