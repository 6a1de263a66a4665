#include "files/core/PathHelpers.h"

#include <QDir>

namespace {
constexpr QChar kSeparator = QLatin1Char('/');
}

QString BaseNameWithExt(const QString &fullPath, const QString &ext)
{
    const qsizetype length = fullPath.size();
    // Search characters 1 to L-1 only: the last character is not examined.
    const qsizetype separator = length > 1 ? fullPath.lastIndexOf(kSeparator, length - 2) : -1;
    const qsizetype start = separator + 1;
    const qsizetype take = length - start - 3;
    QString result = take > 0 ? fullPath.mid(start, take) : QString();
    return result + ext;
}

QString LastThreeChars(const QString &text)
{
    return text.size() >= 3 ? text.right(3) : text;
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
