/*
 * Turns one line of encoder output into a LineReading. ReadEncoderLine goes through the table row
 * of the kind to one of the three rules, and each rule uses ValidNumber, FirstChars and
 * TrimBlanksAndControls to find the number that moves the bar. Mf98Enc counts bytes, scaled to
 * kibibytes against the source's size. BladeEnc and Plugger count against a maximum of 100. A line
 * without a valid number leaves the position unset, so the bar stays put.
 */
#include "encode/core/EncoderLineRules.h"

#include "encode/core/EncoderTable.h"
#include "files/core/PathHelpers.h"

#include <limits>

std::optional<qint64> ValidNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // An empty text, or a sign with nothing after it, has no digits and is no number.
    if (i >= text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the smallest value fits too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // The check comes before the multiply: value * 10 - digit stays at or above lowest exactly
        // when this holds, so the loop can never overflow.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The magnitude 9223372036854775808 exists only as a negative qint64, so without a minus
        // sign it is rejected.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

QString FirstChars(const QString &text, qsizetype n)
{
    return text.left(n);
}

QString TrimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Code points up to 32 cover the blank and every C0 control, so "\t 32 \r" gives "32".
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

LineReading ReadMf98EncLine(const QString &line, qint64 sourceSizeKB)
{
    LineReading reading;
    // The maximum is set on every line, even one that carries no number.
    reading.maximum = sourceSizeKB;
    const qsizetype in = line.indexOf(QLatin1String("in"));
    // Without an "in", everything but the first character is read. For "... in  204800 bytes",
    // after is "  204800 bytes", the number is 204800 and the position is 204800 / 1024 = 200.
    const QString after = in >= 0 ? line.mid(in + 2) : line.mid(1);
    const qsizetype bytes = after.indexOf(QLatin1String("bytes"));
    if (bytes < 0)
        return reading;
    if (const auto number = ValidNumber(TrimBlanksAndControls(after.left(bytes))))
        reading.position = *number / 1024;
    return reading;
}

LineReading ReadBladeEncLine(const QString &line)
{
    LineReading reading;
    // "ERROR" is matched with its letter case, "STATUS" without it; both start at the first
    // character, so a line can never be both.
    if (FirstChars(line, 5) == QLatin1String("ERROR"))
        reading.errorBox = line;
    reading.maximum = 100;
    if (UpperAscii(FirstChars(line, 6)) == QLatin1String("STATUS")) {
        // For "status  62    " the five characters from index 7 are " 62  ", which trims to "62"
        // and gives position 62.
        if (const auto number = ValidNumber(TrimBlanksAndControls(line.mid(7, 5))))
            reading.position = *number;
    }
    return reading;
}

LineReading ReadPluggerLine(const QString &line)
{
    LineReading reading;
    if (UpperAscii(line) == QLatin1String("NOT 16 BIT !!!"))
        reading.errorBox = QStringLiteral("ERROR: Not 16bit sample");
    reading.maximum = 100;
    if (UpperAscii(FirstChars(line, 6)) == QLatin1String("FRAMES")) {
        const qsizetype bracket = line.indexOf(QLatin1Char('['));
        // The two characters after the first '[', else the line's first two. "[45" gives 45, but
        // "[5%" gives "5%", which is no number.
        const QString digits = bracket >= 0 ? line.mid(bracket + 1, 2) : FirstChars(line, 2);
        if (const auto number = ValidNumber(digits))
            reading.position = *number;
    }
    return reading;
}

LineReading ReadEncoderLine(EncoderKind kind, const QString &line, qint64 sourceSizeKB)
{
    // The BladeEnc and Plugger rows ignore sourceSizeKB.
    return EncoderSpecOf(kind).readLine(line, sourceSizeKB);
}
