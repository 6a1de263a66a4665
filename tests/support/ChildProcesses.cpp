/*
 * Counts this process's children by reading /proc/<pid>/stat for each directory under /proc and
 * comparing the parent-id field with getpid(); entries that cannot be opened are skipped.
 */
#include "ChildProcesses.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace fixtures {

int ChildProcesses()
{
    int children = 0;
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid ...: the name may hold blanks and parentheses.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self)
            ++children;
    }
    return children;
}

} // namespace fixtures
