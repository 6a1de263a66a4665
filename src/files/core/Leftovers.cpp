#include "files/core/Leftovers.h"

#include "files/core/PartialName.h"

#include "files/core/PublishFile.h"
#include "files/core/RunLock.h"
#include "files/core/StagingDirectory.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kAsideSuffix = QStringLiteral(".tonewright-aside");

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
    const int fd = LockLeftover(AT_FDCWD, QFile::encodeName(lock), LeftoverKind::File);
    if (fd < 0) {
        struct stat info {};
        // Without a lock file it is a leftover a tidying run began on, or
        // one that never got its lock; a lock file held means a live run.
        if (::lstat(QFile::encodeName(lock).constData(), &info) == 0 || errno != ENOENT)
            return;
    }
    StagingDirectory::removeWithContents(path);
    if (fd >= 0)
        ::close(fd);
}

// ".NAME.tonewright-aside" goes back to "NAME" when no such name exists.
void PutBackAside(const QDir &dir, const QString &name)
{
    const QString original = name.mid(1, name.size() - 1 - kAsideSuffix.size());
    if (original.isEmpty())
        return;
    // The name taken, the aside file stays.
    RenameUnlessTaken(QFile::encodeName(dir.filePath(name)), QFile::encodeName(dir.filePath(original)));
}

} // namespace

void TidyLeftovers(const QString &directory)
{
    if (directory.isEmpty())
        return;
    const QDir dir(directory);
    const QStringList names =
        dir.entryList({QStringLiteral(".*")},
                      QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name.startsWith(StagingDirectory::NamePrefix))
            TidyStagingDirectory(dir.filePath(name));
        else if (name.endsWith(PartialNameSuffix) && name.size() > PartialNameSuffix.size() + 1)
            RemoveUnlockedFile(QFile::encodeName(dir.filePath(name)));
        else if (name.endsWith(kAsideSuffix))
            PutBackAside(dir, name);
    }
}
