#include "files/core/PublishFile.h"

#include "files/core/PathHelpers.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Flushes what `path` names to disk: the staged file (never through a link),
// or with O_DIRECTORY the output directory (which may be reached through one).
int Flush(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

QString PublishFile(const QString &staged, const QString &finalPath)
{
    if (const int error = Flush(staged, O_NOFOLLOW))
        return SystemReason(error);
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(finalPath).constData()) != 0)
        return SystemReason(errno);
    // The file has its name now, whatever the flush of the directory gives.
    SyncDirectoryOf(finalPath);
    return {};
}

void SyncDirectoryOf(const QString &path)
{
    const QString directory = DirectoryPart(path);
    Flush(directory.isEmpty() ? QStringLiteral(".") : directory, O_DIRECTORY);
}

bool RenameUnlessTaken(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat taken {};
    if (::lstat(to.constData(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}
