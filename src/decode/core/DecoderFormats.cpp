/*
 * Keeps a fixed table of output format names and their kinds; lookup, the name list and the quoted
 * message text all walk that table in declaration order.
 */
#include "decode/core/DecoderFormats.h"

#include <array>

namespace {

// Entry order here is the order names reach lists and messages.
constexpr std::array kFormats{
    DecoderFormat{"wav", OutputTarget::Format::Wav},
    DecoderFormat{"raw", OutputTarget::Format::Raw},
};

} // namespace

std::span<const DecoderFormat> DecoderOutputFormats()
{
    return kFormats;
}

const DecoderFormat *FindDecoderFormat(const QString &name)
{
    for (const DecoderFormat &format : kFormats)
        if (name.compare(QLatin1String(format.name), Qt::CaseInsensitive) == 0)
            return &format;
    return nullptr;
}

QStringList DecoderFormatNames()
{
    QStringList names;
    for (const DecoderFormat &format : kFormats)
        names << QLatin1String(format.name);
    return names;
}

QString DecoderFormatNamesInWords(const QString &lastJoin)
{
    QStringList quoted;
    for (const QString &name : DecoderFormatNames())
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    // With two names, "raw" is taken out as the last name, so the result is "wav" and "raw"; a
    // single name comes back quoted on its own.
    const QString last = quoted.takeLast();
    return quoted.isEmpty() ? last : quoted.join(QStringLiteral(", ")) + lastJoin + last;
}
