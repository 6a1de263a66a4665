#include "queues/core/PublishFile.h"

#include "queues/core/PathHelpers.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Flushes what `path` names (a file, or a directory with O_DIRECTORY) to disk.
int Flush(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

QString PublishFile(const QString &staged, const QString &finalPath)
{
    if (const int error = Flush(staged, 0))
        return SystemReason(error);
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(finalPath).constData()) != 0)
        return SystemReason(errno);
    const QString directory = DirectoryPart(finalPath);
    // Some file systems cannot flush a directory (EINVAL); the rename stands.
    if (const int error = Flush(directory.isEmpty() ? QStringLiteral(".") : directory, O_DIRECTORY);
        error != 0 && error != EINVAL)
        return SystemReason(error);
    return {};
}
