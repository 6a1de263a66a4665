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
    // The file has its name now, whatever the flush of the directory gives
    // (some file systems cannot flush one).
    const QString directory = DirectoryPart(finalPath);
    Flush(directory.isEmpty() ? QStringLiteral(".") : directory, O_DIRECTORY);
    return {};
}
