#include "cli/CliFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace {

QStringList MasksOf(CliCommand command)
{
    switch (command) {
    case CliCommand::Encode:
        return {QStringLiteral("*.wav")};
    case CliCommand::Decode:
        return {QStringLiteral("*.mp1"), QStringLiteral("*.mp2"), QStringLiteral("*.mp3"),
                QStringLiteral("*.mpa"), QStringLiteral("*.mpga")};
    case CliCommand::Convert:
        return {QStringLiteral("*.mp3")};
    }
    return {};
}

// The matching files of one directory (masks ignore case), in name order; files
// of a subdirectory come in the order of their whole paths.
QStringList FilesIn(const QString &directory, const QStringList &masks, bool recursive)
{
    QStringList found;
    QDirIterator it(directory, masks, QDir::Files,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        found << QFileInfo(it.next()).absoluteFilePath();
    found.sort();
    return found;
}

} // namespace

QStringList CommandFiles(CliCommand command, const QStringList &given, bool recursive, QString *problem)
{
    QStringList files;
    QSet<QString> seen;
    const auto add = [&](const QString &path) {
        if (!seen.contains(path)) {
            seen.insert(path);
            files << path;
        }
    };
    for (const QString &path : given) {
        const QFileInfo info(path);
        if (info.isDir()) {
            for (const QString &file : FilesIn(info.absoluteFilePath(), MasksOf(command), recursive))
                add(file);
        } else if (info.exists()) {
            add(info.absoluteFilePath());
        } else {
            *problem = path + QStringLiteral(": no such file or directory");
            return {};
        }
    }
    return files;
}
