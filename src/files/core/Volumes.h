#pragma once

#include <QString>
#include <QStringList>

// The root paths of the mounted volumes, each ending in a separator; "/" is
// always among them. Read afresh on every call.
QStringList MountedVolumeRoots();

// The root of the volume that holds path (the longest mount point that
// contains it), ending in a separator.
QString VolumeOf(const QString &path);
