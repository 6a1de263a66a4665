#pragma once

// A small volume of its own (a 1 MB tmpfs) mounted on an existing directory,
// in a mount namespace private to this test program: nothing outside it sees
// the mount. Tests run as root, which may mount. The volume is unmounted when
// the object goes, even while a directory on it is current, so that the
// directory it was mounted on can be removed afterwards (declare it after the
// temporary directory that holds it).
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace fixtures {

class PrivateVolume {
public:
    explicit PrivateVolume(const QString &path)
        : path_(QFile::encodeName(path))
    {
        // Each call leaves this program in a fresh private namespace.
        if (::unshare(CLONE_NEWNS) != 0) {
            error_ = QStringLiteral("unshare: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            error_ = QStringLiteral("private /: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (::mount("tonewright-test", path_.constData(), "tmpfs", 0, "size=1m") != 0) {
            error_ = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~PrivateVolume() { unmount(); }
    PrivateVolume(const PrivateVolume &) = delete;
    PrivateVolume &operator=(const PrivateVolume &) = delete;

    bool mounted() const { return mounted_; }
    // Why mounting failed (empty when mounted).
    QString error() const { return error_; }

    // Detaches the volume at once: a current directory on it does not hold it.
    void unmount()
    {
        if (mounted_ && ::umount2(path_.constData(), MNT_DETACH) == 0)
            mounted_ = false;
    }

private:
    QByteArray path_;
    bool mounted_ = false;
    QString error_;
};

} // namespace fixtures
