/*
 * Splits paths at their last '/' to find a file's name, suffix and directory part, and builds
 * output names from a source name. The other helpers fix single characters or a trailing separator
 * for texts that are shown or joined. Nothing here touches the file system.
 */
#include "files/core/PathHelpers.h"

#include <QDir>

namespace {
constexpr QChar kSeparator = QLatin1Char('/');
constexpr QChar kDot = QLatin1Char('.');

QString FileNameOf(const QString &path)
{
    // With no separator, lastIndexOf gives -1 and the whole path is the name; a trailing '/' gives
    // an empty name.
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

// Where the suffix of `name` begins: the position of its dot, or -1 when it
// has none (a dot that starts the name begins no suffix).
qsizetype SuffixDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(kDot);
    // Requiring dot > 0 rules out both a name with no dot (-1) and a leading dot (0), so ".hidden"
    // gives -1.
    return dot > 0 ? dot : -1;
}
} // namespace

QString FileSuffix(const QString &path)
{
    const QString name = FileNameOf(path);
    const qsizetype dot = SuffixDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString OutputFileName(const QString &sourcePath, const QString &suffix)
{
    const QString name = FileNameOf(sourcePath);
    const qsizetype dot = SuffixDot(name);
    return (dot < 0 ? name : name.left(dot)) + kDot + suffix;
}

QString UpperAscii(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - (u'a' - u'A')));
    }
    return result;
}

QString ShownPath(const QString &path)
{
    QString text = path;
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

QString WithTrailingSeparator(const QString &directory)
{
    if (directory.endsWith(kSeparator))
        return directory;
    return directory + kSeparator;
}

QString DirectoryPart(const QString &path)
{
    const qsizetype separator = path.lastIndexOf(kSeparator);
    return separator < 0 ? QString() : path.left(separator + 1);
}
