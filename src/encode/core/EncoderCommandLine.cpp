/*
 * Builds the command line of each of three encoders, as display text and as the argv the process
 * is started with. Each builder fills CommandPieces; Assemble joins them into the display command,
 * which starts with the quoted source, and into the argv, which is the path arguments followed by
 * the option text split by SplitOptionText. Only the Mf98Enc builder can refuse, when the bitrate
 * gives no valid number. BuildEncoderCommandLine picks the builder through the table entry of the
 * input's kind.
 */
#include "encode/core/EncoderCommandLine.h"

#include "encode/core/EncoderTable.h"
#include "files/core/PathHelpers.h"

namespace {

const QString kQuote = QStringLiteral("\"");

// An unknown mode gives an empty piece, so no mode option is passed at all.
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

// Only these two layers have an option; any other layer adds nothing.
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
    return outputDir + OutputFileName(source, QStringLiteral("mp3"));
}

// At most the first four characters are kept before trimming, e.g. "128 kbps" gives "128 ".
QString BitrateNumberText(const QString &bitrate)
{
    return TrimBlanksAndControls(bitrate.left(4));
}

// Splits on unquoted blanks and tabs; quotes are dropped but mark an argument, so a "b c" gives
// [a, b c] and "" gives one empty argument. An unclosed quote keeps the rest as one argument.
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
            // inArgument is false after a separator, so runs of blanks add no empty arguments.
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

namespace {

// The pieces after the source's: the text each encoder expects, with the
// arguments the paths give and the option text that follows them.
struct CommandPieces {
    QString piece2, piece3, piece4, piece5;
    QStringList pathArguments;
    QString optionText; // split by the usual rules into the remaining arguments
};

EncoderCommandLine Assemble(const EncoderCommandInput &input, const CommandPieces &pieces)
{
    EncoderCommandLine line;
    // The trailing blank belongs to the application text and is stripped before the program is
    // named in messages.
    line.application = input.program + QLatin1Char(' ');
    const QString piece1 = kQuote + input.source + kQuote + QLatin1Char(' ');
    line.command = piece1 + pieces.piece2 + pieces.piece3 + pieces.piece4 + pieces.piece5;
    // The paths are whole arguments, unquoted, so a blank inside a path never splits them.
    line.arguments = pieces.pathArguments + SplitOptionText(pieces.optionText);
    return line;
}

} // namespace

std::optional<EncoderCommandLine> Mf98EncCommandLine(const EncoderCommandInput &input)
{
    const std::optional<qint64> number = ValidNumber(BitrateNumberText(input.bitrate));
    if (!number)
        return std::nullopt;
    const QString out = Mp3NameFor(input.source, input.outputDir);
    const bool mono = input.mode == QLatin1String("Mono");
    CommandPieces pieces;
    pieces.piece2 = kQuote + out + kQuote;
    pieces.piece3 = Mf98EncModePiece(input.mode);
    // Every mode but Mono passes half the bitrate with integer division, e.g. 192 gives -B96,
    // while Mono with 128 gives -B128.
    pieces.piece4 = QStringLiteral(" -B") + QString::number(mono ? *number : *number / 2);
    pieces.piece5 = Mf98EncLayerPiece(input.layer);
    pieces.pathArguments = {input.source, out};
    // The option text repeats pieces 3 to 5, so the argv carries the same options as the displayed
    // command.
    pieces.optionText = pieces.piece3 + pieces.piece4 + pieces.piece5;
    return Assemble(input, pieces);
}

std::optional<EncoderCommandLine> BladeEncCommandLine(const EncoderCommandInput &input)
{
    const bool mono = input.mode == QLatin1String("Mono");
    CommandPieces pieces;
    pieces.piece2 = QStringLiteral(" -OUTDIR=") + input.outputDir;
    if (mono)
        pieces.piece2 += QStringLiteral(" -MONO");
    pieces.piece3 = QStringLiteral(" -") + BitrateNumberText(input.bitrate);
    // The trailing blank only changes the display text; splitting drops it from the argv.
    pieces.piece4 = mono ? QStringLiteral(" -QUIT") : QStringLiteral(" -QUIT ");
    pieces.piece5 = QStringLiteral(" -PRIO=HIGHEST");
    // The output directory goes as one option argument, so an empty outputDir gives "-OUTDIR=".
    pieces.pathArguments = {input.source, QStringLiteral("-OUTDIR=") + input.outputDir};
    // The mono flag is added again here because piece2 also holds the -OUTDIR option, which is
    // already a path argument.
    pieces.optionText =
        (mono ? QStringLiteral(" -MONO") : QString()) + pieces.piece3 + pieces.piece4 + pieces.piece5;
    return Assemble(input, pieces);
}

std::optional<EncoderCommandLine> PluggerCommandLine(const EncoderCommandInput &input)
{
    // The bitrate is not validated here, so this builder always returns a line.
    const QString out = Mp3NameFor(input.source, input.outputDir);
    CommandPieces pieces;
    pieces.piece2 = kQuote + out + kQuote;
    pieces.piece3 = QStringLiteral(" -b ") + BitrateNumberText(input.bitrate);
    pieces.piece4 = QStringLiteral(" -z");
    pieces.piece5 = input.mode == QLatin1String("Mono") ? QStringLiteral(" -dm") : QString();
    pieces.pathArguments = {input.source, out};
    pieces.optionText = pieces.piece3 + pieces.piece4 + pieces.piece5;
    return Assemble(input, pieces);
}

std::optional<EncoderCommandLine> BuildEncoderCommandLine(const EncoderCommandInput &input)
{
    return EncoderSpecOf(input.kind).commandLine(input);
}
