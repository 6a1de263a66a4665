#pragma once

#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderKind.h"
#include "encode/core/EncoderLineRules.h"
#include "encode/core/OutputCheck.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Everything that sets one encoder apart from the others, in one place: the
// codec list's item and the --codec value it answers to, where its program
// lies, what the Configure page offers for it, how its command line is built,
// how its output lines are read and what its output file must be. Everything
// that tells encoders apart reads it here; a new encoder is a new row (and an
// EncoderKind) with its own three functions.
struct EncoderSpec {
    EncoderKind kind;
    QString codecEntry; // the codec list's item
    QString cliName;    // tonewright-cli's --codec value, lower case
    // The program below the start directory (or the user's encoder directory).
    QString program;
    // Started from a copy made for each run (encode/core/Mf98EncRunCopy.h),
    // never from the stored file itself.
    bool runsFromCopy = false;
    // Its progress counts kibibytes of the source, so a run reads the
    // source's size before it starts.
    bool progressInSourceKB = false;
    // The mode, bitrate and layer items the Configure page offers for it; no
    // layer items: the layer box is disabled (it writes Layer III).
    QStringList modes;
    QStringList bitrates;
    QStringList layers;

    std::optional<EncoderCommandLine> (*commandLine)(const EncoderCommandInput &input);
    LineReading (*readLine)(const QString &line, qint64 sourceSizeKB);
    OutputExpectation (*expectation)(const QString &mode, const QString &bitrate, const QString &layer);
};

// The encoders, in the order of the codec list.
const std::vector<EncoderSpec> &EncoderTable();
const EncoderSpec &EncoderSpecOf(EncoderKind kind);

// The encoder of the codec chosen: the one at the position of the codec
// list's item that the codec text equals exactly; none when it equals none.
const EncoderSpec *EncoderForCodec(const QString &codec, const QStringList &codecItems);

// The encoder whose --codec value `name` is, letter case aside; none when it
// is no row's.
const EncoderSpec *EncoderForCliName(const QString &name);
// The --codec values, in the order of the table.
QStringList EncoderCliNames();
