#include "queues/core/Leftovers.h"

#include "queues/core/StagingDirectory.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPartSuffix = QStringLiteral(".tonewright-part");
const QString kAsideSuffix = QStringLiteral(".tonewright-aside");

// Opens a regular file without following a link and takes its lock when no
// one holds it. The descriptor (the lock held) or -1: missing, not a regular
// file, or locked by a live run.
int LockIfFree(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsRealDirectory(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

void TidyStagingDirectory(const QString &path)
{
    if (!IsRealDirectory(path))
        return;
    const QString lock = path + QLatin1Char('/') + StagingDirectory::LockName;
    const int fd = LockIfFree(lock);
    if (fd < 0) {
        struct stat info {};
        // Without a lock file it is a leftover a tidying run began on, or
        // one that never got its lock; a lock file held means a live run.
        if (::lstat(QFile::encodeName(lock).constData(), &info) == 0 || errno != ENOENT)
            return;
    }
    StagingDirectory::RemoveWithContents(path);
    if (fd >= 0)
        ::close(fd);
}

void TidyPartFile(const QString &path)
{
    const int fd = LockIfFree(path);
    if (fd < 0)
        return;
    ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
}

// ".NAME.tonewright-aside" goes back to "NAME" when no such name exists.
void PutBackAside(const QDir &dir, const QString &name)
{
    const QString original = name.mid(1, name.size() - 1 - kAsideSuffix.size());
    if (original.isEmpty())
        return;
    const QByteArray from = QFile::encodeName(dir.filePath(name));
    const QByteArray to = QFile::encodeName(dir.filePath(original));
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        return;   // EEXIST above all: the name is taken, the aside file stays
    // A file system without a no-replace rename: look, then rename.
    struct stat info {};
    if (::lstat(to.constData(), &info) != 0 && errno == ENOENT)
        ::rename(from.constData(), to.constData());
}

} // namespace

void TidyLeftovers(const QString &directory)
{
    if (directory.isEmpty())
        return;
    const QDir dir(directory);
    const QStringList names = dir.entryList({QStringLiteral(".*")},
                                            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                                | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name.startsWith(StagingDirectory::NamePrefix))
            TidyStagingDirectory(dir.filePath(name));
        else if (name.endsWith(kPartSuffix) && name.size() > kPartSuffix.size() + 1)
            TidyPartFile(dir.filePath(name));
        else if (name.endsWith(kAsideSuffix))
            PutBackAside(dir, name);
    }
}
