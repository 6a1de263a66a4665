#pragma once

// Tests run as root here, where permission bits do not bind. These helpers
// take root's privileges away from this process's file access for a while, so
// that read-only and unreadable files behave for the code under test as they
// would for a plain user. Only in-process file access is affected: programs
// that a test starts still run as root.
#include <QFile>
#include <QFileDevice>
#include <optional>
#include <sys/fsuid.h>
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
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}

// Gives a file the given permission bits and takes root's privileges away
// until destroyed, then makes the file the owner's again. `active()` is false
// where the file can still be opened in `deniedMode` (the bits do not bind).
// Its directory must be open (OpenDirectory).
class RestrictedFile {
public:
    RestrictedFile(const QString &path, QFileDevice::Permissions permissions,
                   QIODevice::OpenMode deniedMode)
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
    {
    }
};

// A file made unreadable, while it still exists, until destroyed.
class UnreadableFile : public RestrictedFile {
public:
    explicit UnreadableFile(const QString &path)
        : RestrictedFile(path, QFileDevice::Permissions(), QIODevice::ReadOnly)
    {
    }
};

} // namespace fixtures
