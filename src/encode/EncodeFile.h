#pragma once

#include "common/RunResult.h"
#include "encode/core/EncodeOutputDir.h"
#include "encode/core/EncodeRunOptions.h"
#include "encode/core/EncoderSettings.h"

#include <QString>

class QWidget;

// The per-file operation of the encoding batch, shared with the conversion
// batch. mainWindow is the window the progress window is centred over (may
// be null); startDir is the start directory, ending in '/', below which the
// encoder programs live.

// Encodes one WAV file into an MP3 file in outputDir (empty or ending in '/'):
// one encoder run (encode/core/EncodeRun.h) whose questions and boxes open
// at once through the prompter, shown in a fresh modal progress window over
// mainWindow; returns when the run has ended.
// Done when the new output is published (and the source deleted when
// asked); KeptExisting when the user kept an existing output file;
// Cancelled; Failed when nothing could be encoded (no codec, a setting or
// the program missing) or the run failed, each after its own error box
// (naming options.shownSource when set).
RunResult EncodeFile(const QString &source, const QString &outputDir, const EncoderSettings &settings,
                     const QString &startDir, QWidget *mainWindow, const EncodeRunOptions &options = {});
