/*
 * Makes a picked volume the current directory, else reports it and falls back to the current
 * volume.
 */
#include "files/core/DriveCheck.h"

#include "files/core/PathHelpers.h"
#include "files/core/Volumes.h"
#include "ui/core/Prompter.h"

#include <QDir>

namespace {

// A volume as named to the user: its root path without the trailing separator.
QString VolumeName(const QString &root)
{
    // The size check keeps a bare "/" as it is; "/media/disk/" becomes "/media/disk".
    if (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        return root.left(root.size() - 1);
    return root;
}

} // namespace

bool CheckDriveReady(QString &drive)
{
    const QString current = VolumeOf(QDir::currentPath());
    // An empty drive stays empty, so it matches only an empty current volume and otherwise fails
    // at once.
    const QString wanted = drive.isEmpty() ? drive : WithTrailingSeparator(drive);
    if (wanted == current) {
        drive = current;
        return true;
    }
    if (!wanted.isEmpty() && QDir::setCurrent(wanted))
        return true;
    prompter().error(QStringLiteral("Drive ") + VolumeName(drive) + QStringLiteral(": is not ready"));
    drive = current;
    return false;
}
