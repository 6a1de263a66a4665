/*
 * Implements the drive selector as a combo box. Each item stores a volume root ending in '/' as
 * its data and shows it without that separator. refreshVolumes rebuilds the items from the mount
 * table, leaving out kernel and system mounts, and runs at construction and each time the popup
 * opens; setDrive selects a root and adds it when it is missing. The changes made in this file
 * come before the signal is connected or under a QSignalBlocker, so none of them emits
 * driveChanged.
 */
#include "queues/DriveBox.h"

#include "files/core/PathHelpers.h"
#include "files/core/Volumes.h"

#include <QDir>
#include <QSet>
#include <QSignalBlocker>
#include <QStorageInfo>

namespace {

// File systems that are kernel interfaces rather than places to keep files.
bool IsPseudoFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> pseudo = {"proc",      "sysfs",       "devpts",   "devtmpfs", "cgroup",
                                            "cgroup2",   "mqueue",      "debugfs",  "tracefs",  "securityfs",
                                            "pstore",    "bpf",         "configfs", "fusectl",  "hugetlbfs",
                                            "autofs",    "binfmt_misc", "nsfs",     "efivarfs", "rpc_pipefs",
                                            "selinuxfs", "ramfs",       "squashfs", "overlay"};
    return pseudo.contains(type);
}

// Mount points below these hold system state, not the user's files.
bool IsSystemMountPoint(const QString &root)
{
    for (const char *prefix : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"}) {
        const QString p = QString::fromLatin1(prefix);
        if (root == p || root.startsWith(p + QLatin1Char('/')))
            return true;
    }
    return false;
}

// The text a volume is shown with: its root path without the trailing
// separator, "/" for the root of the file system.
QString DisplayName(const QString &root)
{
    if (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        return root.left(root.size() - 1);
    return root;
}

QString NormalisedRoot(const QString &root)
{
    if (root.isEmpty())
        return QStringLiteral("/");
    // cleanPath drops a trailing '/' and doubled separators, so "/mnt/usb" and "/mnt//usb/" both
    // become "/mnt/usb/", the form findData compares with.
    return WithTrailingSeparator(QDir::cleanPath(root));
}

} // namespace

DriveBox::DriveBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    setAccessibleName(QStringLiteral("Drive"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    refreshVolumes();
    setDrive(driveOf(QDir::currentPath()));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit driveChanged();
    });
}

QString DriveBox::drive() const
{
    const int index = currentIndex();
    if (index < 0)
        return QString();
    return itemData(index).toString();
}

void DriveBox::setDrive(const QString &root)
{
    const QString wanted = NormalisedRoot(root);
    int index = findData(wanted);
    if (index < 0) {
        // A root missing from the items, such as one mounted after the last refresh, is appended
        // rather than refused.
        addItem(DisplayName(wanted), wanted);
        index = count() - 1;
        setItemData(index, wanted, Qt::ToolTipRole);
    }
    setCurrentIndex(index);
}

void DriveBox::showVolumeOf(const QString &directory)
{
    const QSignalBlocker blocker(this);
    setDrive(VolumeOf(directory));
}

void DriveBox::showPopup()
{
    refreshVolumes();
    QComboBox::showPopup();
}

void DriveBox::refreshVolumes()
{
    const QString shown = drive();
    const QString currentVolume = driveOf(QDir::currentPath());

    QStringList roots;
    roots.append(QStringLiteral("/"));
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        const QString root = NormalisedRoot(volume.rootPath());
        if (roots.contains(root))
            continue;
        // A filtered mount is still kept when it holds the current directory or is the one shown,
        // so the box can show where the list is.
        if (root != currentVolume && root != shown
            && (IsPseudoFileSystem(volume.fileSystemType()) || IsSystemMountPoint(root)))
            continue;
        roots.append(root);
    }
    if (!roots.contains(currentVolume))
        roots.append(currentVolume);
    if (!shown.isEmpty() && !roots.contains(shown))
        roots.append(shown);
    // "/" stays first; the other roots are sorted as strings after it.
    std::sort(roots.begin() + 1, roots.end());

    const QSignalBlocker blocker(this);
    clear();
    for (const QString &root : roots) {
        addItem(DisplayName(root), root);
        setItemData(count() - 1, root, Qt::ToolTipRole);
    }
    // With nothing shown before, as in the first call from the constructor, the first item added
    // ("/") stays current until setDrive picks the current volume.
    if (!shown.isEmpty())
        setCurrentIndex(findData(shown));
}

QString DriveBox::driveOf(const QString &path)
{
    return VolumeOf(path);
}
