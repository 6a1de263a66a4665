#pragma once

// Tests run as root here, where permission bits do not bind. These helpers
// take root's privileges away from this process's file access for a while, so
// that read-only and unreadable files behave for the code under test as they
// would for a plain user. Only in-process file access is affected: programs
// that a test starts still run as root.
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixtures {

// Takes the privileges of root away from file access for its lifetime, so that
// permission bits bind in tests that run as root. Only file-system ids change.
class PlainFileUser {
public:
    PlainFileUser()
    {
        if (::geteuid() == 0) {
            ::setfsuid(65534);
            ::setfsgid(65534);
            dropped_ = true;
        }
    }
    ~PlainFileUser()
    {
        if (dropped_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    PlainFileUser(const PlainFileUser &) = delete;
    PlainFileUser &operator=(const PlainFileUser &) = delete;

private:
    bool dropped_ = false;
};

// Makes the directory searchable by everyone, so that a file in it still
// exists for a plain user.
inline void OpenDirectory(const QString &path)
{
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                              | QFileDevice::ExeGroup);
}

// Gives a file the given permission bits and takes root's privileges away
// until destroyed, then makes the file the owner's again. `active()` is false
// where the file can still be opened in `deniedMode` (the bits do not bind).
// Its directory must be open (OpenDirectory).
class RestrictedFile {
public:
    RestrictedFile(const QString &path, QFileDevice::Permissions permissions, QIODevice::OpenMode deniedMode)
        : path_(path)
    {
        QFile::setPermissions(path_, permissions);
        user_.emplace();
        QFile probe(path_);
        active_ = !probe.open(deniedMode);
    }
    ~RestrictedFile()
    {
        user_.reset();
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    RestrictedFile(const RestrictedFile &) = delete;
    RestrictedFile &operator=(const RestrictedFile &) = delete;
    bool active() const { return active_; }

private:
    QString path_;
    std::optional<PlainFileUser> user_;
    bool active_ = false;
};

// A file made read-only (readable by everyone) until destroyed.
class ReadOnlyFile : public RestrictedFile {
public:
    explicit ReadOnlyFile(const QString &path)
        : RestrictedFile(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
                         QIODevice::ReadWrite | QIODevice::ExistingOnly)
    {}
};

// A file made unreadable, while it still exists, until destroyed.
class UnreadableFile : public RestrictedFile {
public:
    explicit UnreadableFile(const QString &path)
        : RestrictedFile(path, QFileDevice::Permissions(), QIODevice::ReadOnly)
    {}
};

// A directory in which nobody, programs that a test starts included, can
// create or remove a file until destroyed. Root ignores permission bits, so
// for root the directory is marked immutable instead. `active()` is false
// where neither binds (no right to set the mark, or a file system without it).
class WriteProtectedDirectory {
public:
    explicit WriteProtectedDirectory(const QString &path)
        : path_(path)
    {
        if (::geteuid() == 0)
            immutable_ = SetImmutable(true);
        else
            QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString probe = path_ + QStringLiteral("/.probe");
        QFile file(probe);
        active_ = !file.open(QIODevice::WriteOnly);
        if (!active_)
            QFile::remove(probe);
    }
    ~WriteProtectedDirectory()
    {
        if (immutable_)
            SetImmutable(false);
        QFile::setPermissions(path_,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    WriteProtectedDirectory(const WriteProtectedDirectory &) = delete;
    WriteProtectedDirectory &operator=(const WriteProtectedDirectory &) = delete;
    bool active() const { return active_; }

private:
    bool SetImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString path_;
    bool immutable_ = false;
    bool active_ = false;
};

// Makes `path` a directory as another user (nobody) would have prepared it
// in a shared temporary directory: theirs, and open to all. False when it
// could not be made so.
inline bool MakeForeignSharedDirectory(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return QDir().mkpath(path) && ::chmod(name.constData(), 0777) == 0
        && ::chown(name.constData(), 65534, 65534) == 0;
}

} // namespace fixtures
