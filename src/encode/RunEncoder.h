#pragma once

#include "common/RunResult.h"
#include "encode/core/EncodeRunOptions.h"
#include "encode/core/EncoderLineRules.h"

#include <QString>

class QWidget;

// One encoder run on one WAV file: settles the output name, deals with an
// existing output file, builds the command line, sets the priority, opens a
// fresh progress window over mainWindow and blocks until it has closed.
//
// An existing output file is replaced only after the user's Yes (or with
// alwaysOverwrite), and never moved from its name: the encoder writes into a
// private staging directory made for the run inside the output directory
// (queues/core/StagingDirectory.h), under the final file name. The staged
// file must pass the check of encode/core/OutputCheck.h against what the
// command line asked for; then options.beforePublish puts its tags in, and
// only then is it renamed over the final name (queues/core/PublishFile.h).
// A cancelled or failed run, or a program that ends in the middle, leaves the
// old file as it was; the staging directory goes with the run (or, after a
// crash, with the next tidying of leftovers, which every run does in its
// output directory before it makes its own). The progress window and every
// box show the final path.
//
// The result: Done (the new output is published), KeptExisting (the user kept
// the existing output; nothing ran), Cancelled, or Failed (its box has been
// shown).
// kind is the encoder of the codec chosen, whatever its program's path;
// outputDir is empty or ends in '/'; priorityIndex is the
// chosen index of the priority list, -1 for none.
RunResult RunEncoder(EncoderKind kind, const QString &program, const QString &source, const QString &mode,
                     const QString &bitrate, const QString &layer, const QString &outputDir,
                     bool alwaysOverwrite, int priorityIndex, QWidget *mainWindow,
                     const EncodeRunOptions &options = {});
