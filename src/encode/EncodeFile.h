#pragma once

#include "common/RunResult.h"
#include "encode/core/EncodeRunOptions.h"
#include "encode/core/EncoderLineRules.h"
#include "encode/core/EncoderSettings.h"

#include <QString>

class QWidget;

// The per-file operation of the encoding batch, shared with the conversion
// batch. mainWindow is the window the progress window is centred over (may
// be null); startDir is the start directory, ending in '/', below which the
// encoder programs live.

// The output directory of a queued WAV file: the source's own directory when
// the output is left in the source directory, else the encoder output directory.
QString EncodeOutputDir(const QString &source, const EncoderSettings &settings);

// True when mode, bitrate and layer are chosen; otherwise shows one error box
// listing what is missing and yields false.
bool CheckEncodeSettings(const EncoderSettings &settings);

// One encoder run (encode/RunEncoder.h) followed by the deletion of the
// source, when asked for and the new output has been published.
RunResult RunEncode(EncoderKind kind, const QString &program, const QString &source, const QString &outputDir,
                    const EncoderSettings &settings, QWidget *mainWindow,
                    const EncodeRunOptions &options = {});

// Encodes one WAV file into an MP3 file in outputDir (empty or ending in '/')
// with the encoder of the codec chosen, its program found by
// encode/core/EncoderProgram.h.
// Done when the encoder ran to its end without cancel or error; KeptExisting
// when the user kept an existing output file; Cancelled; Failed when nothing
// could be encoded (no codec, a setting or the program missing) or the run
// failed, each after its own error box (naming options.shownSource when set).
RunResult EncodeFile(const QString &source, const QString &outputDir, const EncoderSettings &settings,
                     const QString &startDir, QWidget *mainWindow, const EncodeRunOptions &options = {});
