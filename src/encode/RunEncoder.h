#pragma once

#include <QString>

class QWidget;

// How a call of RunEncoder ended.
enum class EncoderRunOutcome {
    Ran,          // the progress window ran the encoder; the run flags tell the rest
    Declined,     // the user kept an existing output file: nothing ran
    NotPrepared,  // the run could not be prepared (reported, EncodeFailed raised)
};

// One encoder run on one WAV file: settles the output name, deals with an
// existing output file, builds the command line, sets the priority, opens a
// fresh progress window over mainWindow and blocks until it has closed.
// program is startDir + "codec.exe", "bladeenc/bladeenc.exe" or
// "encoder/plugger.exe"; outputDir is empty or ends in '/'; priorityIndex is the
// chosen index of the priority list, -1 for none.
EncoderRunOutcome RunEncoder(const QString &program, const QString &source, const QString &mode,
                             const QString &bitrate, const QString &layer,
                             const QString &outputDir, bool alwaysOverwrite, int priorityIndex,
                             const QString &startDir, QWidget *mainWindow);
