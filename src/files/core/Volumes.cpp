/*
 * Lists the mount roots from QStorageInfo and picks the one holding a path by the longest matching
 * prefix. Both read the mount table on every call.
 */
#include "files/core/Volumes.h"

#include "files/core/PathHelpers.h"

#include <QDir>
#include <QStorageInfo>

QStringList MountedVolumeRoots()
{
    QStringList roots;
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        const QString root = volume.rootPath();
        if (!root.isEmpty())
            roots.append(WithTrailingSeparator(root));
    }
    if (!roots.contains(QStringLiteral("/")))
        roots.append(QStringLiteral("/"));
    return roots;
}

QString VolumeOf(const QString &path)
{
    const QString absolute =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    const QString withSeparator = WithTrailingSeparator(absolute);
    QString best = QStringLiteral("/");
    const QStringList roots = MountedVolumeRoots();
    for (const QString &root : roots) {
        // Every root ends in '/', so "/mnt/a/" never matches "/mnt/ab/x/", and a path that is
        // itself a root matches because withSeparator gets its '/' too.
        if (root.size() > best.size() && withSeparator.startsWith(root))
            best = root;
    }
    return best;
}
