#include "encode/core/EncoderCommandLine.h"

#include "queues/core/PathHelpers.h"

namespace {

const QChar kSeparator = QLatin1Char('/');
const QString kQuote = QStringLiteral("\"");

QString Mf98EncModePiece(const QString &mode)
{
    if (mode == QLatin1String("Stereo"))
        return QStringLiteral(" -M0");
    if (mode == QLatin1String("Joint Stereo"))
        return QStringLiteral(" -M1");
    if (mode == QLatin1String("Mono"))
        return QStringLiteral(" -M3");
    if (mode == QLatin1String("Dual Mono"))
        return QStringLiteral(" -M2");
    return {};
}

QString Mf98EncLayerPiece(const QString &layer)
{
    if (layer == QLatin1String("Layer I"))
        return QStringLiteral(" -L1");
    if (layer == QLatin1String("Layer II"))
        return QStringLiteral(" -L2");
    return {};
}

} // namespace

QString Mp3NameFor(const QString &source, const QString &outputDir)
{
    QString name = source.mid(source.lastIndexOf(kSeparator) + 1);
    name.chop(3);
    return outputDir + name + QStringLiteral("mp3");
}

QString BitrateNumberText(const QString &bitrate)
{
    return TrimBlanksAndControls(bitrate.left(4));
}

QStringList SplitOptionText(const QString &text)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

std::optional<EncoderCommandLine> BuildEncoderCommandLine(const EncoderCommandInput &input)
{
    const QString out = Mp3NameFor(input.source, input.outputDir);
    const QString numberText = BitrateNumberText(input.bitrate);
    const bool mono = input.mode == QLatin1String("Mono");

    EncoderCommandLine line;
    line.application = input.program + QLatin1Char(' ');
    const QString piece1 = kQuote + input.source + kQuote + QLatin1Char(' ');
    QString piece2, piece3, piece4, piece5;
    // The options after the paths, as one text split by the usual rules.
    QString optionText;

    switch (input.kind) {
    case EncoderKind::Mf98Enc: {
        const std::optional<qint64> number = ValidNumber(numberText);
        if (!number)
            return std::nullopt;
        piece2 = kQuote + out + kQuote;
        piece3 = Mf98EncModePiece(input.mode);
        piece4 = QStringLiteral(" -B") + QString::number(mono ? *number : *number / 2);
        piece5 = Mf98EncLayerPiece(input.layer);
        line.arguments = {input.source, out};
        optionText = piece3 + piece4 + piece5;
        break;
    }
    case EncoderKind::BladeEnc:
        piece2 = QStringLiteral(" -OUTDIR=") + input.outputDir;
        if (mono)
            piece2 += QStringLiteral(" -MONO");
        piece3 = QStringLiteral(" -") + numberText;
        piece4 = mono ? QStringLiteral(" -QUIT") : QStringLiteral(" -QUIT ");
        piece5 = QStringLiteral(" -PRIO=HIGHEST");
        line.arguments = {input.source, QStringLiteral("-OUTDIR=") + input.outputDir};
        optionText = (mono ? QStringLiteral(" -MONO") : QString()) + piece3 + piece4 + piece5;
        break;
    case EncoderKind::Plugger:
        piece2 = kQuote + out + kQuote;
        piece3 = QStringLiteral(" -b ") + numberText;
        piece4 = QStringLiteral(" -z");
        piece5 = mono ? QStringLiteral(" -dm") : QString();
        line.arguments = {input.source, out};
        optionText = piece3 + piece4 + piece5;
        break;
    }
    line.command = piece1 + piece2 + piece3 + piece4 + piece5;
    line.arguments += SplitOptionText(optionText);
    return line;
}
