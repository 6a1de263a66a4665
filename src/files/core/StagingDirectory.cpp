#include "files/core/StagingDirectory.h"

#include "files/core/PathHelpers.h"
#include "files/core/RunLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString StagingDirectory::NamePrefix = QStringLiteral(".tonewright-staging-");
const QString StagingDirectory::LockName = QStringLiteral(".tonewright-lock");

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Another instance tidying the output directory may take a staging directory
// for a leftover in the instant before its lock file exists: a fresh one is
// made again that many times.
constexpr int kAttempts = 3;

} // namespace

std::unique_ptr<StagingDirectory> StagingDirectory::make(const QString &directory, QString *reason)
{
    const QString parent = directory.isEmpty() ? QStringLiteral("./") : WithTrailingSeparator(directory);
    int error = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QByteArray pattern = QFile::encodeName(parent + NamePrefix + QStringLiteral("XXXXXX"));
        if (!::mkdtemp(pattern.data())) {
            error = errno;
            break;
        }
        const QString path = QFile::decodeName(pattern) + QLatin1Char('/');
        const QByteArray lock = QFile::encodeName(path + LockName);
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            ::rmdir(pattern.constData());
            if (error == ENOENT)
                continue; // taken away before its lock existed
            break;
        }
        error = HoldRunLock(fd);
        if (error != 0) {
            ::close(fd);
            removeWithContents(path);
            if (error == EWOULDBLOCK)
                continue; // a tidying instance holds it for a leftover
            break;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_nlink == 0) {
            // A tidying instance removed it just before the lock was taken.
            ::close(fd);
            error = ENOENT;
            continue;
        }
        return std::unique_ptr<StagingDirectory>(new StagingDirectory(path, fd));
    }
    if (reason)
        *reason = SystemReason(error ? error : EEXIST);
    return nullptr;
}

StagingDirectory::~StagingDirectory()
{
    // The lock goes last: until the directory is gone it is this run's.
    removeWithContents(path_);
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

void StagingDirectory::removeWithContents(const QString &path)
{
    const QDir dir(path);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QByteArray entry = QFile::encodeName(dir.filePath(name));
        // unlink removes a link itself; a directory an encoder made is left
        // (and with it the staging directory).
        ::unlink(entry.constData());
    }
    ::rmdir(QFile::encodeName(path).constData());
}
