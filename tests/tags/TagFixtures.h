#pragma once

// Small files for the tag tests: audio-like bytes, tag blocks, and reading back.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <stdexcept>

#include "FileAccess.h"

namespace fixtures {

// n bytes that never start a tag block ("x", "y", ... repeating).
inline QByteArray Body(int n)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char('x' + i % 3);
    return bytes;
}

// A 128-byte block laid out field by field, each text padded with `pad`.
inline QByteArray Block(const QByteArray &marker, const QByteArray &title, const QByteArray &artist,
                        const QByteArray &album, const QByteArray &year, const QByteArray &comment,
                        unsigned char genre, char pad = '\0')
{
    auto field = [pad](const QByteArray &text, int width) {
        QByteArray f = text.left(width);
        f.append(width - f.size(), pad);
        return f;
    };
    QByteArray block = field(marker, 3) + field(title, 30) + field(artist, 30) + field(album, 30)
        + field(year, 4) + field(comment, 30);
    block.append(char(genre));
    return block;
}

inline void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write fixture");
    file.write(bytes);
}

inline QByteArray Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace fixtures
