/*
 * Holds a profile-style settings file in memory as a list of lines, each keeping its exact bytes
 * and line end and sorted once by parsed into section header, key, blank or other. setContents
 * splits raw bytes into that list and contents joins it back, so lines nobody writes come out byte
 * for byte. Every read and write goes through find, which locates the first matching section, its
 * first matching key and its last non-blank line. Writes edit only the list; save then puts the
 * whole text on disk through a QSaveFile.
 */
#include "settings/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Blanks and control characters at both ends, as the profile functions trim.
QByteArrayView TrimBytes(QByteArrayView bytes)
{
    // Any byte up to the space character counts, so tab, CR, LF and NUL go too: "  a b\t" gives "a
    // b", and a text of blanks only gives an empty view.
    qsizetype start = 0;
    qsizetype end = bytes.size();
    while (start < end && static_cast<unsigned char>(bytes[start]) <= ' ')
        ++start;
    while (end > start && static_cast<unsigned char>(bytes[end - 1]) <= ' ')
        --end;
    return bytes.sliced(start, end - start);
}

// The line ends, shared by every line that has one.
const QByteArray &LineEndOf(QByteArrayView end)
{
    // Anything but the three ends maps to the empty array, which happens only for the last line of
    // data without an end.
    static const QByteArray kNone, kLf("\n"), kCrLf("\r\n"), kCr("\r");
    if (end == "\r\n")
        return kCrLf;
    if (end == "\n")
        return kLf;
    return end == "\r" ? kCr : kNone;
}

QString Decode(QByteArrayView bytes)
{
    // ConvertInitialBom keeps a leading U+FEFF inside a name or value as a character instead of
    // dropping it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool SameName(const QString &a, const QString &b)
{
    // Case-insensitive, so "Main" and "MAIN" name the same section or key.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray OneLine(const QString &text)
{
    // Each CR, LF or NUL becomes a blank so a written key, value or header cannot split its line:
    // "a\nb" is stored as "a b".
    QString flat = text;
    for (QChar &c : flat)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0))
            c = QLatin1Char(' ');
    return flat.toUtf8();
}

} // namespace

IniFile::IniFile(const QString &path)
    : path_(path)
{}

bool IniFile::load()
{
    QFile file(path_);
    // A missing or unreadable file leaves no lines, so later writes build the file from nothing
    // and save creates it.
    if (!file.open(QIODevice::ReadOnly)) {
        setContents(QByteArray());
        return false;
    }
    setContents(file.readAll());
    return true;
}

void IniFile::setContents(const QByteArray &file)
{
    static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
    // The mark is kept apart and written back first by contents, so it never becomes part of the
    // first line's text or name.
    byteOrderMark_ = file.startsWith(kUtf8Mark) ? kUtf8Mark : QByteArray();
    const QByteArray bytes = file.mid(byteOrderMark_.size());
    lines_.clear();
    // Every CR and LF plus one bounds the number of lines; a CR LF is counted twice, which only
    // reserves more than needed.
    lines_.reserve(bytes.count('\n') + bytes.count('\r') + 1);
    // Reset here so a file whose first line has no end, or that has no lines, gives LF to new
    // lines.
    lineEnd_ = "\n";
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end;
        // A CR directly followed by LF is one two-byte end, otherwise one byte ends the line:
        // "a\r\nb" gives "a" ended "\r\n" and "b" with no end; "\r\r\n" gives two empty lines
        // ended "\r" and "\r\n".
        if (next < bytes.size())
            next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
        lines_.append(
            parsed(bytes.mid(start, end - start), LineEndOf(QByteArrayView(bytes).sliced(end, next - end))));
        start = next;
    }
    if (!lines_.isEmpty() && !lines_.first().end.isEmpty())
        lineEnd_ = lines_.first().end;
}

QByteArray IniFile::contents() const
{
    qsizetype size = byteOrderMark_.size();
    for (const Line &line : lines_)
        size += line.text.size() + line.end.size();
    QByteArray out;
    out.reserve(size);
    out += byteOrderMark_;
    for (const Line &line : lines_) {
        out += line.text;
        out += line.end;
    }
    return out;
}

void IniFile::insertLine(qsizetype index, const QByteArray &text)
{
    // After a last line without an end, that line gets one and the new line
    // becomes the last line without an end.
    if (index == lines_.size() && index > 0 && lines_[index - 1].end.isEmpty()) {
        // Example: a file "a" without a final end, with "b" added, becomes "a\nb" and still has no
        // final end.
        lines_[index - 1].end = lineEnd_;
        lines_.append(parsed(text, QByteArray()));
        return;
    }
    lines_.insert(index, parsed(text, lineEnd_));
}

bool IniFile::sectionName(const QByteArray &line, QString *name)
{
    // Blanks may come before '[', and text after the first ']' is ignored: "  [ Main ] ;x" names
    // "Main", while "[Main" without ']' is no section.
    const QByteArrayView trimmed = TrimBytes(line);
    if (!trimmed.startsWith('['))
        return false;
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return false;
    *name = Decode(TrimBytes(trimmed.sliced(1, close - 1)));
    return true;
}

bool IniFile::keyName(const QByteArray &line, QString *key)
{
    // The first '=' splits the line, the same one readString takes the value after, so a value may
    // itself hold '='.
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return false;
    const QByteArrayView name = TrimBytes(QByteArrayView(line).first(equals));
    // A name starting with ';' makes the line a comment even when it has '='; "=x" has an empty
    // name and is no key.
    if (name.isEmpty() || name.startsWith(';'))
        return false;
    *key = Decode(name);
    return true;
}

IniFile::Line IniFile::parsed(const QByteArray &text, const QByteArray &end)
{
    Line line{text, end, Line::Kind::Other, QString()};
    // The header test comes first, so "[a=b]" is a section and not a key; lines that pass no test
    // are Other, kept but never matched.
    if (sectionName(text, &line.name))
        line.kind = Line::Kind::Section;
    else if (keyName(text, &line.name))
        line.kind = Line::Kind::Key;
    else if (TrimBytes(text).isEmpty())
        line.kind = Line::Kind::Blank;
    return line;
}

IniFile::Found IniFile::find(const QString &section, const QString &key) const
{
    Found found;
    bool inside = false;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line &line = lines_[i];
        if (line.kind == Line::Kind::Section) {
            // Only the first section with a matching name is searched; a later one of the same
            // name is never reached.
            if (inside)
                break; // the end of the first section of that name
            if (SameName(line.name, section)) {
                inside = true;
                found.sectionLine = i;
                found.insertAfter = i;
            }
            continue;
        }
        // Blank lines do not move insertAfter, so a new key lands after the last non-blank line
        // and before the blanks that part sections. Example: "[A]\nx=1\n\n[B]" gives sectionLine
        // 0, insertAfter 1, and a new key in A goes in at index 2.
        if (!inside || line.kind == Line::Kind::Blank)
            continue;
        found.insertAfter = i;
        // Other lines, such as comments, move insertAfter as well; only the first key of a
        // matching name is taken.
        if (line.kind == Line::Kind::Key && found.keyLine < 0 && SameName(line.name, key))
            found.keyLine = i;
    }
    return found;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Found found = find(section, key);
    if (found.keyLine < 0)
        return defaultValue;
    // The value follows the key's '='; only the start of a very long value is decoded.
    const QByteArray &line = lines_[found.keyLine].text;
    const QByteArrayView value = QByteArrayView(line).sliced(line.indexOf('=') + 1);
    QString text =
        Decode(TrimBytes(value.first(std::min<qsizetype>(value.size(), 4 * (kMaxValueLength + 1)))));
    if (text.size() > kMaxValueLength)
        text.truncate(kMaxValueLength);
    return text;
}

bool IniFile::parseInteger(const QString &text, int *value)
{
    bool ok = false;
    // Hex needs more than the bare prefix; "0x" alone falls through to decimal and fails there.
    if (text.size() > 2 && text[0] == QLatin1Char('0')
        && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
        const QString digits = text.mid(2);
        for (QChar c : digits) {
            const char16_t u = c.unicode();
            // Only hex digits pass, so a sign, a blank or a second prefix is refused before toUInt
            // sees the text.
            if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
                return false;
        }
        const uint parsed = digits.toUInt(&ok, 16);
        if (ok)
            *value = int(parsed);
        return ok;
    }
    const int parsed = text.toInt(&ok, 10);
    if (ok)
        *value = parsed;
    return ok;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key, QString());
    int value = defaultValue;
    // An empty text, as readString gives for a missing key, fails to parse and gives the default.
    if (!parseInteger(text, &value))
        return defaultValue;
    return value;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Default true becomes 1; "0" reads false, any other number such as "-1" reads true, and a
    // non-number keeps the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray line = OneLine(key) + '=' + OneLine(value);
    const Found found = find(section, key);
    if (found.keyLine >= 0) {
        // Replacing keeps the old line's end, and the key is written as the caller spells it,
        // which may change its case.
        lines_[found.keyLine] = parsed(line, lines_[found.keyLine].end);
        return;
    }
    if (found.sectionLine >= 0) {
        insertLine(found.insertAfter + 1, line);
        return;
    }
    // A new section at the end of the file, set off by an empty line, every
    // line of it ended.
    if (!lines_.isEmpty() && lines_.last().end.isEmpty())
        lines_.last().end = lineEnd_;
    // A blank separator is added only after a line with text, and an empty file starts straight
    // with the header: writing ("A", "k", "v") into it gives "[A]\nk=v\n".
    if (!lines_.isEmpty() && !TrimBytes(lines_.last().text).isEmpty())
        lines_.append(parsed(QByteArray(), lineEnd_));
    lines_.append(parsed('[' + OneLine(section) + ']', lineEnd_));
    lines_.append(parsed(line, lineEnd_));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save(QString *error) const
{
    const QString directory = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(directory)) {
        if (error)
            *error = QStringLiteral("cannot create ") + directory;
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of path_ only on commit.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = contents();
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        // On a short write the temporary file is discarded, so the file on disk stays as it was.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
