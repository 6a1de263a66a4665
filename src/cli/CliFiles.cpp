#include "cli/CliFiles.h"

#include "app/core/SourceKinds.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace {

// The page of the window whose queue takes what the command works on.
WorkingPage PageOf(CliCommand command)
{
    switch (command) {
    case CliCommand::Encode:
        return WorkingPage::Encode;
    case CliCommand::Decode:
        return WorkingPage::Decode;
    case CliCommand::Convert:
        return WorkingPage::Convert;
    }
    return WorkingPage::Encode;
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
            for (const QString &file :
                 FilesIn(info.absoluteFilePath(), NameFiltersOf(PageOf(command)), recursive))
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
