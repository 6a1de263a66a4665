/*
 * Implements the run lock. A run holds a non-blocking exclusive flock on what it made, and tidying
 * opens leftovers without following links, tries the same lock and removes only what it wins.
 * LockLeftover is the shared gate: RemoveUnlockedFile uses it for one file, and
 * RemoveUnlockedDirectories for each matching directory before RemoveOpenDirectory empties and
 * removes it. Closing the locked descriptor afterwards drops the lock.
 */
#include "files/core/RunLock.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int HoldRunLock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

int LockLeftover(int directoryFd, const QByteArray &name, LeftoverKind kind)
{
    const int typeFlag = kind == LeftoverKind::Directory ? O_DIRECTORY : 0;
    const int fd =
        ::openat(directoryFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | typeFlag);
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool rightKind = ::fstat(fd, &info) == 0
        && (kind == LeftoverKind::Directory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
    if (!rightKind || HoldRunLock(fd) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool RemoveUnlockedFile(const QByteArray &path)
{
    const int fd = LockLeftover(AT_FDCWD, path, LeftoverKind::File);
    if (fd < 0)
        return false;
    struct stat opened {};
    struct stat named {};
    bool removed = false;
    // The name may have been replaced between the open and the lock, so it is unlinked only while
    // it still names the same device and inode.
    if (::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino)
        removed = ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
}

void RemoveOpenDirectory(int fd, int parentFd, const char *name)
{
    if (DIR *entries = ::fdopendir(::fcntl(fd, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent *entry = ::readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlinkat(fd, entry->d_name, 0);
        }
        ::closedir(entries);
    }
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

void RemoveUnlockedDirectories(const QByteArray &directory, const QByteArray &prefix)
{
    const int parent = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    if (DIR *entries = ::fdopendir(::fcntl(parent, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent *entry = ::readdir(entries)) {
            if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0)
                continue;
            const int fd = LockLeftover(parent, entry->d_name, LeftoverKind::Directory);
            if (fd < 0)
                continue;
            struct stat info {};
            // Winning the lock is not enough: only directories owned by this user are emptied and
            // removed.
            if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid())
                RemoveOpenDirectory(fd, parent, entry->d_name);
            ::close(fd);
        }
        ::closedir(entries);
    }
    ::close(parent);
}
