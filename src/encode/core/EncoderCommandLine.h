#pragma once

#include "encode/core/EncoderLineRules.h"

#include <QString>
#include <QStringList>
#include <optional>

// The output file of an encoder run: the output directory, then the source's
// file name with its suffix replaced by "mp3" (OutputFileName,
// files/core/PathHelpers.h).
QString Mp3NameFor(const QString &source, const QString &outputDir);

// The bitrate number text: the first four characters of the bitrate box's
// text, blanks and control characters trimmed ("  32 Kbit/s" gives "32").
QString BitrateNumberText(const QString &bitrate);

// Splits option text into arguments: blanks separate, double quotes group
// (and are dropped).
QStringList SplitOptionText(const QString &text);

// What one encoder run is started with. The text is the one the user's
// encoder expects; the arguments are what that text denotes, with every path
// (source, output file, output directory) as exactly one argument.
struct EncoderCommandLine {
    QString application;   // the program path followed by one blank
    QString command;       // the five pieces joined
    QStringList arguments; // the argv the command denotes
};

struct EncoderCommandInput {
    EncoderKind kind = EncoderKind::Mf98Enc;
    QString program;   // the encoder's program path
    QString source;    // the WAV file
    QString outputDir; // empty or ending in '/'
    QString mode;      // the mode box's text
    QString bitrate;   // the bitrate box's text
    QString layer;     // the layer box's text
};

// Builds the command line of one run with the builder of its encoder
// (encode/core/EncoderTable.h). An Mf98Enc run needs a bitrate that is a
// whole number: without one there is no command line.
std::optional<EncoderCommandLine> BuildEncoderCommandLine(const EncoderCommandInput &input);

// The builders of the three encoders (input.kind is not looked at).
std::optional<EncoderCommandLine> Mf98EncCommandLine(const EncoderCommandInput &input);
std::optional<EncoderCommandLine> BladeEncCommandLine(const EncoderCommandInput &input);
std::optional<EncoderCommandLine> PluggerCommandLine(const EncoderCommandInput &input);
