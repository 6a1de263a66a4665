/*
 * Makes a private working directory under the temporary directory, named by a fixed prefix and a
 * random suffix, holds it open under a run lock, and removes it with its contents on remove, on
 * the next make or in the destructor; prefixed directories are first cleared through
 * RemoveUnlockedDirectories.
 */
#include "convert/core/ConvertWorkspace.h"

#include "files/core/PathHelpers.h"
#include "files/core/RunLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString ConvertWorkspace::NamePrefix = QStringLiteral(".tonewright-convert-");

void ConvertWorkspace::removeLeftovers(const QString &temporaryDir)
{
    RemoveUnlockedDirectories(QFile::encodeName(temporaryDir), QFile::encodeName(NamePrefix));
}

ConvertWorkspace::~ConvertWorkspace()
{
    remove();
}

QString ConvertWorkspace::make(const QString &temporaryDir)
{
    // A workspace made before is removed first, so one object owns one directory at a time.
    remove();
    if (temporaryDir.isEmpty() || !QFileInfo(temporaryDir).isDir())
        return QStringLiteral("the temporary directory ") + temporaryDir + QStringLiteral(" does not exist");
    removeLeftovers(temporaryDir);
    QByteArray name =
        QFile::encodeName(WithTrailingSeparator(temporaryDir) + NamePrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(name.data()))
        return QStringLiteral("no working directory could be made in the temporary directory ") + temporaryDir
            + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
    fd_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // code is errno when the open failed, or HoldRunLock's result; either way the fresh directory,
    // still empty, is removed with rmdir.
    const int code = fd_ < 0 ? errno : HoldRunLock(fd_);
    if (code != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        ::rmdir(name.constData());
        return QStringLiteral("the working directory ") + QFile::decodeName(name)
            + QStringLiteral(" could not be opened (") + QString::fromLocal8Bit(std::strerror(code))
            + QLatin1Char(')');
    }
    // The trailing '/' lets temporaryWavFor append a file name directly.
    path_ = QFile::decodeName(name) + QLatin1Char('/');
    return {};
}

QString ConvertWorkspace::temporaryWavFor(const QString &source) const
{
    return path_ + OutputFileName(source, QStringLiteral("wav"));
}

void ConvertWorkspace::remove()
{
    if (fd_ < 0)
        return;
    RemoveOpenDirectory(fd_, AT_FDCWD, QFile::encodeName(path_).constData());
    ::close(fd_);
    // An fd_ of -1 marks no workspace, which makes a second remove do nothing.
    fd_ = -1;
    path_.clear();
}
