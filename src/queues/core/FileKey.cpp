/*
 * When the directory does not exist, its canonical path is empty and the absolute path takes its
 * place.
 */
#include "queues/core/FileKey.h"

#include <QFileInfo>

QString FileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString directory = QFileInfo(info.path()).canonicalFilePath();
    return (directory.isEmpty() ? info.absolutePath() : directory) + QLatin1Char('/') + info.fileName();
}
