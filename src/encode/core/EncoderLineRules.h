#pragma once

#include "encode/core/EncoderKind.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// The three output grammars of the encoders: how one output line moves the
// progress bar or reports an error. Plain functions, no window.

struct LineReading {
    std::optional<qint64> maximum;   // new bar maximum, when the rule sets one
    std::optional<qint64> position;  // new bar position, when the line carries a valid number
    std::optional<QString> errorBox; // text of the error box to show (and raise EncodeFailed), when any
};

// Reads one output line of an encoder of the given kind, by the rule of its
// row (encode/core/EncoderTable.h). sourceSizeKB is the bar's scale of an
// Mf98Enc run (the source's length in bytes div 1024).
LineReading ReadEncoderLine(EncoderKind kind, const QString &line, qint64 sourceSizeKB);

// A valid number: optional leading blanks, an optional sign, then one or
// more decimal digits filling the rest of the text (and fitting in 64 bits).
std::optional<qint64> ValidNumber(const QString &text);

// The first n characters of a text (the whole text when it is shorter).
QString FirstChars(const QString &text, qsizetype n);

// The text without blanks and control characters (code points up to 32) at
// either end.
QString TrimBlanksAndControls(const QString &text);

// The three rules one by one.
LineReading ReadMf98EncLine(const QString &line, qint64 sourceSizeKB);
LineReading ReadBladeEncLine(const QString &line);
LineReading ReadPluggerLine(const QString &line);
