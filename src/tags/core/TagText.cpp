/*
 * Turns a string into tag bytes: one Latin-1 byte per character, or '?' for any other character,
 * cut to maxChars when that is not negative.
 */
#include "tags/core/TagText.h"

#include <QList>

QByteArray Latin1TagBytes(const QString &text, qsizetype maxChars)
{
    // toUcs4 joins each surrogate pair into one code, so a character outside the Basic
    // Multilingual Plane counts once against maxChars.
    const QList<uint> codes = text.toUcs4();
    const qsizetype count = maxChars < 0 ? codes.size() : qMin<qsizetype>(maxChars, codes.size());
    QByteArray bytes(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        bytes[i] = codes.at(i) <= 0xff ? char(codes.at(i)) : '?';
    return bytes;
}
