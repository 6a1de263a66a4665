#pragma once

#include "decode/core/OutputTarget.h"

#include <QString>
#include <QStringList>

#include <span>

// The decoder's output formats, in the order the Configure page offers them:
// each one's name (also the output file's extension) and what the engine
// writes for it.
struct DecoderFormat {
    const char *name;
    OutputTarget::Format format;
};

std::span<const DecoderFormat> DecoderOutputFormats();
// The format of that name, in any letter case; null when there is none.
const DecoderFormat *FindDecoderFormat(const QString &name);
// The names, in order.
QStringList DecoderFormatNames();
// The names for a message, quoted: "\"wav\" and \"raw\"" (`lastJoin` between
// the last two).
QString DecoderFormatNamesInWords(const QString &lastJoin = QStringLiteral(" and "));
