// A headless run of the application's own per-file operations, for the tests
// that kill the application in the middle of its work: each MP3 file given is
// decoded into a WAV file (a decode run) and that WAV encoded into an MP3 file
// (an encoder run) with the stand-in encoders below the start directory.
//
//   tw_decode_encode_runner <startDir/> <wavDir/> <mp3Dir/> <codec index> <mp3 file>...
//
// Existing outputs are replaced without a question. As the application does
// at start-up, what killed runs left in the two output directories is tidied
// first. Prints "decode <file>"
// and "encode <file>" as each step begins, "done" at the end, and every box
// text; exits 1 at the first step that does not end done.
#include "PrintingPrompter.h"
#include "RunToEnd.h"

#include "batch/core/QuestionQueue.h"
#include "decode/core/DecodeRun.h"
#include "encode/core/EncodeRun.h"
#include "encode/core/EncoderTable.h"
#include "files/core/Leftovers.h"
#include "files/core/PathHelpers.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        Say(QStringLiteral(
            "usage: tw_decode_encode_runner <startDir/> <wavDir/> <mp3Dir/> <codec> <mp3>..."));
        return 2;
    }
    PrintingPrompter boxes;
    setPrompter(&boxes);
    const QString startDir = args.at(1);
    const QString wavDir = args.at(2);
    const QString mp3Dir = args.at(3);

    TidyLeftovers(wavDir);
    TidyLeftovers(mp3Dir);

    EncoderSettings settings;
    for (const EncoderSpec &spec : EncoderTable())
        settings.codecItems << spec.codecEntry;
    settings.codec = settings.codecItems.value(args.at(4).toInt());
    settings.mode = QStringLiteral("Joint Stereo");
    settings.bitrate = QStringLiteral("128 Kbit/s");
    settings.layer = QStringLiteral("Layer III");
    settings.priorityIndex = 3;
    settings.alwaysOverwrite = true;
    settings.outputDir = mp3Dir;

    QuestionQueue questions;
    for (int i = 5; i < args.size(); ++i) {
        const QString mp3 = args.at(i);
        const QString wav = wavDir + QFileInfo(mp3).completeBaseName() + QStringLiteral(".wav");
        Say(QStringLiteral("decode ") + mp3);
        DecodeRun decode(mp3, wav, QStringLiteral("wav"), 2, true, questions);
        if (fixtures::RunToEnd(decode).outcome != RunOutcome::Done)
            return 1;
        Say(QStringLiteral("encode ") + wav);
        EncodeRun encode(wav, mp3Dir, settings, startDir, questions);
        if (fixtures::RunToEnd(encode).outcome != RunOutcome::Done)
            return 1;
    }
    Say(QStringLiteral("done"));
    return 0;
}
