/*
 * Keeps an output file aside by renaming it to a hidden name in the same directory.
 * std::filesystem::rename puts it back over a partial output in one step. PutBackAside and
 * DropAside first check that the aside file exists, so calling either when nothing was set aside
 * reports success.
 */
#include "encode/core/OutputAside.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path NativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool IsAsideFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// Renames `from` to `to` in one step, replacing `to` when it exists.
QString Rename(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(NativePath(from), NativePath(to), error);
    // An empty result means the rename succeeded; otherwise the system's error text is returned.
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

} // namespace

QString AsideNameFor(const QString &output)
{
    // cut is 0 when there is no '/': "/music/a.mp3" gives "/music/.a.mp3.tonewright-aside", and
    // "a.mp3" gives ".a.mp3.tonewright-aside".
    const qsizetype cut = output.lastIndexOf(QLatin1Char('/')) + 1;
    return output.left(cut) + QLatin1Char('.') + output.mid(cut) + QStringLiteral(".tonewright-aside");
}

QString SetAside(const QString &output)
{
    return Rename(output, AsideNameFor(output));
}

QString PutBackAside(const QString &output)
{
    const QString aside = AsideNameFor(output);
    if (!IsAsideFile(aside))
        return {};
    return Rename(aside, output);
}

QString DropAside(const QString &output)
{
    const QString aside = AsideNameFor(output);
    if (!IsAsideFile(aside))
        return {};
    QFile file(aside);
    return file.remove() ? QString() : file.errorString();
}
