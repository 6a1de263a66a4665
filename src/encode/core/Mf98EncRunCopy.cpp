#include "encode/core/Mf98EncRunCopy.h"

#include "files/core/RunLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The start of every run copy directory's name.
constexpr char kNamePrefix[] = "tonewright-run-";

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes every byte of `data` to `fd`. Empty when done, else the reason.
QString WriteAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoText(errno);
        }
        done += n;
    }
    return {};
}

// Copies `stored` to the new file `target` (never an existing one, never
// through a link), executable by the user alone. Empty when done.
QString CopyProgram(const QString &stored, const QString &target)
{
    QFile source(stored);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return source.errorString();
    const int fd = ::open(QFile::encodeName(target).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return ErrnoText(errno);
    QString why = WriteAll(fd, bytes);
    if (::close(fd) != 0 && why.isEmpty())
        why = ErrnoText(errno);
    return why;
}

// True when only the user can add, remove or rename entries in `directory`:
// no one else could swap the private directory for one of theirs between the
// copy and the run.
bool OnlyTheUsersOwn(const QString &directory)
{
    struct stat info {};
    if (::stat(QFile::encodeName(directory).constData(), &info) != 0)
        return false;
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

bool AllowsRunningPrograms(const QString &directory)
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(directory).constData(), &info) != 0)
        return false;
    return (info.f_flag & ST_NOEXEC) == 0;
}

QStringList Mf98EncRunCopy::candidateBases()
{
    QStringList bases;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        bases.append(runtime);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir::isAbsolutePath(cache)) {
        const QString ours = cache + QStringLiteral("/Tonewright");
        QDir().mkpath(ours);
        bases.append(ours);
    }
    return bases;
}

std::unique_ptr<Mf98EncRunCopy> Mf98EncRunCopy::make(const QString &stored, const QStringList &bases,
                                                     QString *why)
{
    QStringList passedOver;
    for (const QString &base : bases) {
        if (!QFileInfo(base).isDir()) {
            passedOver.append(base + QStringLiteral(" does not exist"));
            continue;
        }
        if (!OnlyTheUsersOwn(base)) {
            passedOver.append(base + QStringLiteral(" is not the user's own"));
            continue;
        }
        if (!AllowsRunningPrograms(base)) {
            passedOver.append(base + QStringLiteral(" does not allow running programs"));
            continue;
        }
        // Copies that killed runs left here go first; a live run's is locked.
        RemoveUnlockedDirectories(QFile::encodeName(base), kNamePrefix);
        QByteArray pattern = QFile::encodeName(base + QLatin1Char('/')) + kNamePrefix + "XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            passedOver.append(QStringLiteral("no directory could be made in ") + base + QStringLiteral(" (")
                              + ErrnoText(errno) + QLatin1Char(')'));
            continue;
        }
        // From here on the directory is ours: it goes with the object.
        std::unique_ptr<Mf98EncRunCopy> copy(new Mf98EncRunCopy(QFile::decodeName(pattern)));
        copy->fd_ = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (const int code = copy->fd_ < 0 ? errno : HoldRunLock(copy->fd_); code != 0) {
            *why = QStringLiteral("its directory ") + copy->directory()
                + QStringLiteral(" could not be held (") + ErrnoText(code) + QLatin1Char(')');
            return nullptr;
        }
        if (const QString failure = CopyProgram(stored, copy->program()); !failure.isEmpty()) {
            *why = QStringLiteral("it could not be copied from ") + stored + QStringLiteral(": ") + failure;
            return nullptr;
        }
        return copy;
    }
    *why = passedOver.isEmpty()
        ? QStringLiteral("there is no runtime or cache directory to copy it into")
        : QStringLiteral("no directory to copy it into: ") + passedOver.join(QStringLiteral("; "));
    return nullptr;
}

Mf98EncRunCopy::~Mf98EncRunCopy()
{
    // Only what Make put there: the copy, then the directory itself (rmdir
    // leaves it should an encoder have added something of its own).
    ::unlink(QFile::encodeName(program()).constData());
    ::rmdir(QFile::encodeName(directory_).constData());
    if (fd_ >= 0)
        ::close(fd_);
}

void Mf98EncRunCopy::removeLeftovers()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const QString &base :
         {runtime, cache.isEmpty() ? QString() : cache + QStringLiteral("/Tonewright")}) {
        if (!base.isEmpty() && QDir::isAbsolutePath(base))
            RemoveUnlockedDirectories(QFile::encodeName(base), kNamePrefix);
    }
}
