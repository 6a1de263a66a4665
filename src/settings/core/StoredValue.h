#pragma once

#include <QString>

// What keeps the settings file from holding a text exactly as one value. Each
// value is one line of UTF-8 text after "Key="; it is read back with blanks and
// control characters removed at both ends and at most 1023 characters long. A
// value that any of these rules would change reads back as another text, and a
// directory stored so would resolve to another directory than the one chosen.
enum class StoredValueFault {
    None,         // read back exactly as written
    LineBreak,    // a line break (or NUL) would split or change the line
    BlankAtEnd,   // a blank or control character at either end is trimmed away
    TooLong,      // more than kMaxStoredValueLength characters are cut off
    NotEncodable, // a character that UTF-8 cannot carry (a lone surrogate)
};

// The longest value the settings file reads back whole.
inline constexpr int kMaxStoredValueLength = 1023;

StoredValueFault StoredValueFaultOf(const QString &value);
