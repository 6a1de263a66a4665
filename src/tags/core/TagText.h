#pragma once

#include <QByteArray>
#include <QString>

// The tag bytes of a text taken from a file name or typed by the user: one byte
// per character, its Latin-1 code, or "?" for a character outside Latin-1 (one
// "?" also for a character that takes two UTF-16 units). With maxChars >= 0
// only the first maxChars characters are taken.
QByteArray Latin1TagBytes(const QString &text, qsizetype maxChars = -1);
