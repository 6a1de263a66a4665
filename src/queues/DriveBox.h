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
    // Re-reads the mounted volumes, keeping the one shown.
    void refreshVolumes();

    // The root of the volume that holds path, ending in a separator.
    static QString driveOf(const QString &path);

signals:
    void driveChanged();
};
