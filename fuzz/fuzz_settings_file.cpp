// The settings file: any bytes load; the file comes back byte for byte when
// nothing was written; a value the file can hold (one line, no blank or
// control character at either end, at most 1023 characters) reads back as
// written, also after the file is read anew, and so do numbers and flags;
// a value reads as a number whatever the default, or as the default; writing
// one key changes the value of no other. In memory only, so that it runs fast.
//
// Input: the file's bytes; the choices of the writes are taken from the end.
#include "FuzzCheck.h"
#include "settings/core/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QList>
#include <QString>

namespace {

bool Blank(QChar c)
{
    return c.unicode() <= 32;
}

// A name the file can hold as written: non-empty UTF-8 without blanks or
// controls at either end, without the characters that would make its line
// another kind of line.
bool Usable(const QString &name, bool section)
{
    if (name.isEmpty() || Blank(name.front()) || Blank(name.back()))
        return false;
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')) || name.contains(QChar(0))
        || name.contains(QChar::ReplacementCharacter))
        return false;
    if (section)
        return !name.contains(QLatin1Char(']'));
    return !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char(';'))
        && !name.startsWith(QLatin1Char('['));
}

void AddName(QList<QString> &names, const QString &name, qsizetype most)
{
    if (names.size() >= most)
        return;
    for (const QString &known : names)
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return;
    names.append(name);
}

// Section and key names that appear in the file, found loosely: the harness
// does not parse as the class does; any name serves as a probe.
void NamesIn(const QByteArray &file, QList<QString> &sections, QList<QString> &keys)
{
    qsizetype start = 0;
    while (start <= file.size()) {
        qsizetype end = start;
        while (end < file.size() && file[end] != '\n' && file[end] != '\r')
            ++end;
        const QByteArrayView line = QByteArrayView(file).sliced(start, end - start);
        start = end + 1;
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.contains(']')) {
            const QString name = QString::fromUtf8(trimmed.sliced(1, trimmed.indexOf(']') - 1)).trimmed();
            if (Usable(name, true))
                AddName(sections, name, 3);
        } else if (const qsizetype equals = line.indexOf('='); equals >= 0) {
            const QString name = QString::fromUtf8(line.first(equals)).trimmed();
            if (Usable(name, false))
                AddName(keys, name, 3);
        }
    }
}

// A value the file can hold, made of some of the input's bytes.
QString ValueOf(const QByteArray &bytes)
{
    QString value = QString::fromUtf8(bytes);
    for (QChar &c : value)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            c = QLatin1Char('_');
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && Blank(value[start]))
        ++start;
    while (end > start && Blank(value[end - 1]))
        --end;
    value = value.mid(start, std::min<qsizetype>(end - start, IniFile::kMaxValueLength));
    if (!value.isEmpty() && value.back().isHighSurrogate())
        value.chop(1);
    while (!value.isEmpty() && Blank(value.back()))
        value.chop(1);
    return value;
}

bool SamePair(const QString &s1, const QString &k1, const QString &s2, const QString &k2)
{
    return s1.compare(s2, Qt::CaseInsensitive) == 0 && k1.compare(k2, Qt::CaseInsensitive) == 0;
}

const QString kMissing = QStringLiteral("\x01missing");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider choices(data, size);
    enum class Kind { Text, Integer, Flag };
    struct Write {
        int section, key;
        size_t valueStart, valueLength;
        Kind kind;
        int number;
    };
    QList<Write> writes;
    const int count = choices.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < count; ++i)
        writes.append({choices.ConsumeIntegralInRange(0, 5), choices.ConsumeIntegralInRange(0, 6),
                       choices.ConsumeIntegral<uint16_t>(), choices.ConsumeIntegralInRange<size_t>(0, 1100),
                       Kind(choices.ConsumeIntegralInRange(0, 2)), choices.ConsumeIntegral<int>()});
    const std::vector<char> rest = choices.ConsumeRemainingBytes<char>();
    const QByteArray file(rest.data(), qsizetype(rest.size()));

    IniFile ini(QStringLiteral("unused"));
    ini.setContents(file);
    FUZZ_CHECK(ini.contents() == file);

    QList<QString> sections, keys;
    NamesIn(file, sections, keys);
    AddName(sections, QStringLiteral("ENCODER"), 4);
    AddName(keys, QStringLiteral("Codec"), 4);

    // What every pair of names reads, kept up to date as keys are written.
    QList<QString> expected;
    for (const QString &s : sections)
        for (const QString &k : keys) {
            expected.append(ini.readString(s, k, kMissing));
            // A value reads as a number, whatever the default, or as the default.
            const int withOne = ini.readInteger(s, k, 1);
            const int withTwo = ini.readInteger(s, k, 2);
            FUZZ_CHECK(withOne == withTwo || (withOne == 1 && withTwo == 2));
        }

    for (const Write &w : writes) {
        const QString &section = sections[w.section % sections.size()];
        const QString &key = keys[w.key % keys.size()];
        const size_t start = file.isEmpty() ? 0 : w.valueStart % size_t(file.size());
        QString value;
        switch (w.kind) {
        case Kind::Text:
            value = ValueOf(file.mid(qsizetype(start), qsizetype(w.valueLength)));
            ini.writeString(section, key, value);
            break;
        case Kind::Integer:
            value = QString::number(w.number);
            ini.writeInteger(section, key, w.number);
            FUZZ_CHECK(ini.readInteger(section, key, w.number == 0 ? 1 : 0) == w.number);
            break;
        case Kind::Flag:
            value = w.number % 2 ? QStringLiteral("1") : QStringLiteral("0");
            ini.writeBool(section, key, w.number % 2);
            FUZZ_CHECK(ini.readBool(section, key, !(w.number % 2)) == bool(w.number % 2));
            break;
        }
        FUZZ_CHECK(ini.readString(section, key, kMissing) == value);
        qsizetype i = 0;
        for (const QString &s : sections)
            for (const QString &k : keys) {
                if (SamePair(s, k, section, key))
                    expected[i] = value;
                FUZZ_CHECK(ini.readString(s, k, kMissing) == expected[i]);
                ++i;
            }
    }

    // The file as saved reads the same and saves the same again.
    IniFile again(QStringLiteral("unused"));
    again.setContents(ini.contents());
    FUZZ_CHECK(again.contents() == ini.contents());
    qsizetype i = 0;
    for (const QString &s : sections)
        for (const QString &k : keys)
            FUZZ_CHECK(again.readString(s, k, kMissing) == expected[i++]);
    return 0;
}
