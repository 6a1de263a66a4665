#pragma once

#include "settings/core/StoredValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A sectioned settings file ("[Section]" lines followed by "Key=Value" lines)
// with the usual profile-file rules: section and key names match without
// regard to case (the first of duplicated sections or keys counts), values are
// read with blanks removed at both ends and at most 1023 characters long,
// writing a key replaces its value in place, appends the key at the end of its
// section or appends the section at the end of the file, and every other line
// is kept byte for byte. A UTF-8 byte-order mark at the start of the file is
// no part of its first line: it is skipped when reading and written back.
//
// LF, CR LF and a CR alone each end a line, and every line keeps its own end
// (a file edited by hand may mix them). A line written anew ends as the file's
// first line does (LF in a file without one).
//
// The file is read once into memory; writes change only that copy, and save()
// replaces the file in one step, so a failure leaves the old file untouched.
class IniFile {
public:
    explicit IniFile(const QString &path);

    static constexpr int kMaxValueLength = kMaxStoredValueLength;

    QString path() const { return path_; }

    // Reads the file; false when it cannot be opened (it then counts as empty).
    bool load();
    // Takes the file's bytes as if read from disk (tests, fixtures).
    void setContents(const QByteArray &bytes);
    // The whole file as save() would write it.
    QByteArray contents() const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal after "0x"/"0X" when the value is longer than
    // two characters; defaultValue when the key is missing or not a number.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer (default 0 or 1); anything but 0 is true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Line breaks in a value become blanks so that a value never splits a line.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Writes the whole file atomically, creating its directory when needed.
    // On failure the old file is untouched and error (if given) tells why.
    bool save(QString *error = nullptr) const;

    // Parses an integer value as readInteger does.
    static bool parseInteger(const QString &text, int *value);

private:
    struct Found {
        qsizetype sectionLine = -1; // the section's header line
        qsizetype insertAfter = -1; // last key line of the section (or the header)
        qsizetype keyLine = -1;     // the key's line
    };
    Found find(const QString &section, const QString &key) const;
    static bool sectionName(const QByteArray &line, QString *name);
    static bool keyName(const QByteArray &line, QString *key);

    // A line, and what it is, worked out once when the line is read or written.
    struct Line {
        enum class Kind : quint8 { Blank, Section, Key, Other };
        QByteArray text; // without its line end
        QByteArray end;  // "\n", "\r\n", "\r", or empty for a last line without one
        Kind kind = Kind::Blank;
        QString name; // the section's or the key's name
    };
    static Line parsed(const QByteArray &text, const QByteArray &end);
    // Puts a new line at `index`, ended as the file's lines are.
    void insertLine(qsizetype index, const QByteArray &text);

    QString path_;
    QByteArray byteOrderMark_; // the file's UTF-8 byte-order mark, if it had one
    QList<Line> lines_;
    QByteArray lineEnd_ = "\n"; // the end of the file's first line: the one new lines get
};
