/*
 * Splits the text at its first colon into a trimmed format name and the rest as the path, so
 * "wav:/a:b.wav" gives "wav" and "/a:b.wav". error is set when there is no colon or no name, when
 * the name is unknown, or, after that, when the path is empty; text without a colon still leaves
 * the whole text in `path`.
 */
#include "decode/core/OutputTarget.h"

#include "decode/core/DecoderFormats.h"

OutputTarget OutputTarget::parse(const QString &text)
{
    OutputTarget target;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? QString() : text.left(colon).trimmed();
    target.path = colon < 0 ? text : text.mid(colon + 1);
    if (name.isEmpty())
        target.error = QStringLiteral("No output format was chosen");
    else if (const DecoderFormat *known = FindDecoderFormat(name))
        target.format = known->format;
    else
        target.error = QStringLiteral("Unknown output format \"%1\" (known are %2)")
                           .arg(name, DecoderFormatNamesInWords());
    if (target.error.isEmpty() && target.path.isEmpty())
        target.error = QStringLiteral("No output file was named");
    return target;
}
