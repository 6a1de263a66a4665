#pragma once

#include <QComboBox>

// The drive box of a file browser: the mounted volumes, shown by their root
// paths ("/" first). "The drive of a path" is the volume whose mount point is
// the longest prefix of it.
class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget *parent = nullptr);

    // The root path of the volume shown, ending in a separator ("/", "/media/usb/").
    QString drive() const;
    // Shows the given volume root (added to the list when it is not there);
    // emits driveChanged when that differs from the one shown.
    void setDrive(const QString &root);
    // Shows the volume that holds directory (the longest mount point that
    // contains it) without emitting driveChanged: the box follows its
    // directory list wherever the list goes.
    void showVolumeOf(const QString &directory);
    // Re-reads the mounted volumes, keeping the one shown.
    void refreshVolumes();
    // Opens the list of volumes, read anew: a volume mounted or unmounted
    // since the last look shows as it is now.
    void showPopup() override;

    // The root of the volume that holds path, ending in a separator.
    static QString driveOf(const QString &path);

signals:
    void driveChanged();
};
