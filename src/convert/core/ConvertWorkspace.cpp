#include "convert/core/ConvertWorkspace.h"

#include "queues/core/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

const QString ConvertWorkDirName = QStringLiteral(".tonewright-convert");

QString ConvertWorkDir(const QString &temporaryDir)
{
    return WithTrailingSeparator(temporaryDir) + ConvertWorkDirName + QLatin1Char('/');
}

QString TemporaryWavFor(const QString &temporaryDir, const QString &source)
{
    return ConvertWorkDir(temporaryDir) + BaseNameWithExt(source, QStringLiteral("wav"));
}

QString PrepareConvertWorkDir(const QString &temporaryDir)
{
    const QFileInfo parent(temporaryDir);
    if (temporaryDir.isEmpty() || !parent.isDir())
        return QStringLiteral("the temporary directory ") + temporaryDir
            + QStringLiteral(" does not exist");
    const QString work = ConvertWorkDir(temporaryDir);
    const QFileInfo existing(work.chopped(1));   // without the separator: a link is seen as one
    if (existing.isDir() && !existing.isSymLink())
        return {};
    if (existing.exists() || existing.isSymLink())
        return QStringLiteral("the temporary directory holds ") + work.chopped(1)
            + QStringLiteral(", which is not a directory of its own");
    if (::mkdir(QFile::encodeName(work).constData(), 0700) != 0)
        return QStringLiteral("the directory ") + work + QStringLiteral(" could not be made (")
            + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
    return {};
}

void TidyConvertWorkDir(const QString &temporaryDir)
{
    QDir().rmdir(ConvertWorkDir(temporaryDir));   // only when empty
}
