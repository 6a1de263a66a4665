#pragma once

#include "common/RunResult.h"
#include "encode/core/EncoderLineRules.h"

#include <QString>

class QWidget;

// One encoder run on one WAV file: settles the output name, deals with an
// existing output file, builds the command line, sets the priority, opens a
// fresh progress window over mainWindow and blocks until it has closed.
//
// An existing output file is replaced only after the user's Yes (or with
// alwaysOverwrite); it is kept aside while the encoder runs and goes only once
// the new file is complete. After a cancel or a failure the partial output is
// removed and the old file put back. An aside file left by an earlier run is
// put back first.
//
// The new output counts only after it has passed the check of
// encode/core/OutputCheck.h against what the command line asked for; one
// that fails it makes the run a failed one.
//
// The result: Done (the new output is complete and checked), KeptExisting (the user kept
// the existing output; nothing ran), Cancelled, or Failed (its box has been
// shown).
// kind is the encoder of the codec chosen, whatever its program's path;
// outputDir is empty or ends in '/'; priorityIndex is the
// chosen index of the priority list, -1 for none.
RunResult RunEncoder(EncoderKind kind, const QString &program, const QString &source,
                     const QString &mode, const QString &bitrate, const QString &layer,
                     const QString &outputDir, bool alwaysOverwrite, int priorityIndex,
                     QWidget *mainWindow);
