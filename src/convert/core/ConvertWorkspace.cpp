#include "convert/core/ConvertWorkspace.h"

#include "queues/core/PathHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const QString ConvertWorkspace::NamePrefix = QStringLiteral(".tonewright-convert-");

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
    QByteArray name = QFile::encodeName(WithTrailingSeparator(temporaryDir) + NamePrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(name.data()))
        return QStringLiteral("no working directory could be made in the temporary directory ") + temporaryDir
            + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
    fd_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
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
    // Only files of the conversion's own lie here (the WAV, the decoder's part
    // file); each is unlinked through the directory's descriptor, so a link is
    // removed, never followed.
    if (DIR *entries = ::fdopendir(::fcntl(fd_, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent *entry = ::readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlinkat(fd_, entry->d_name, 0);
        }
        ::closedir(entries);
    }
    ::rmdir(QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}
