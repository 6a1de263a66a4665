/*
 * A broken symbolic link counts as missing, since QFileInfo follows links.
 */
#include "encode/core/ExistingFile.h"

#include <QFileInfo>

bool IsExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}
