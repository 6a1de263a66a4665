#include "convert/core/ConvertWorkspace.h"

#include "queues/core/PathHelpers.h"
#include "queues/core/RunLock.h"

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

namespace {

// Unlinks every entry of the open directory `fd` (only plain files of the
// conversion's own are expected there; a link is removed, never followed),
// then the directory itself, under its name in `parent`.
void RemoveOpenDirectory(int fd, int parent, const char *name)
{
    if (DIR *entries = ::fdopendir(::fcntl(fd, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent *entry = ::readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlinkat(fd, entry->d_name, 0);
        }
        ::closedir(entries);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Workspaces of this user that a killed run left in the temporary directory:
// nobody holds their lock. A live run's workspace is locked and stays.
void RemoveLeftoverWorkspaces(const QByteArray &temporaryDir)
{
    const int parent = ::open(temporaryDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    const QByteArray prefix = QFile::encodeName(ConvertWorkspace::NamePrefix);
    if (DIR *entries = ::fdopendir(::fcntl(parent, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent *entry = ::readdir(entries)) {
            if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0)
                continue;
            const int fd = LockLeftover(parent, entry->d_name, LeftoverKind::Directory);
            if (fd < 0)
                continue;
            struct stat info {};
            if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid())
                RemoveOpenDirectory(fd, parent, entry->d_name);
            ::close(fd);
        }
        ::closedir(entries);
    }
    ::close(parent);
}

} // namespace

ConvertWorkspace::~ConvertWorkspace()
{
    Remove();
}

QString ConvertWorkspace::Make(const QString &temporaryDir)
{
    Remove();
    if (temporaryDir.isEmpty() || !QFileInfo(temporaryDir).isDir())
        return QStringLiteral("the temporary directory ") + temporaryDir
            + QStringLiteral(" does not exist");
    RemoveLeftoverWorkspaces(QFile::encodeName(temporaryDir));
    QByteArray name = QFile::encodeName(WithTrailingSeparator(temporaryDir) + NamePrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(name.data()))
        return QStringLiteral("no working directory could be made in the temporary directory ") + temporaryDir
            + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
    fd_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int code = fd_ < 0 ? errno : HoldRunLock(fd_);
    if (code != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        ::rmdir(name.constData());
        return QStringLiteral("the working directory ") + QFile::decodeName(name)
            + QStringLiteral(" could not be opened (") + QString::fromLocal8Bit(std::strerror(code)) + QLatin1Char(')');
    }
    path_ = QFile::decodeName(name) + QLatin1Char('/');
    return {};
}

QString ConvertWorkspace::TemporaryWavFor(const QString &source) const
{
    return path_ + BaseNameWithExt(source, QStringLiteral("wav"));
}

void ConvertWorkspace::Remove()
{
    if (fd_ < 0)
        return;
    RemoveOpenDirectory(fd_, AT_FDCWD, QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}
