// What the check of each encoder's output adds to encoding a 3-minute file
// through the application.
//
// A 3-minute stereo WAV file (44.1 kHz, 16 bit) is encoded through the encoding window
// (command line, console runner, progress window, and the check: the new MP3
// decoded whole on a worker thread) with each stand-in encoder at 128 kbit/s,
// and the check is timed on its own on the file just made. Reported per
// encoder: the run through the application, the check, and the check's share
// of the run without it, check / (run - check) (goal: at most 10 %).
//
// Run: build/bench/bench_output_check [rounds]   (three rounds by default)
#include "EncodeInWindow.h"
#include "StandInStage.h"
#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderTable.h"
#include "encode/core/OutputCheck.h"
#include "ui/core/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sndfile.h>
#include <vector>

namespace {

class SilentPrompter : public Prompter {
public:
    void error(const QString &text) override
    {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
        failed = true;
    }
    void information(const QString &) override {}
    bool confirm(const QString &) override { return true; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    bool failed = false;
};

bool WriteTone(const QString &path, int seconds)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<short> block(2 * 4410);
    for (int n = 0; n < seconds * 10; ++n) {
        for (int i = 0; i < 4410; ++i) {
            const double t = double(n * 4410 + i) / 44100.0;
            block[2 * i] = short(8000 * std::sin(2 * std::numbers::pi * 440 * t));
            block[2 * i + 1] = short(8000 * std::sin(2 * std::numbers::pi * 660 * t));
        }
        sf_writef_short(file, block.data(), 4410);
    }
    sf_close(file);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    SilentPrompter silent;
    setPrompter(&silent);

    QTemporaryDir dir;
    const QString startDir = dir.path() + QStringLiteral("/start/");
    const QString outputDir = dir.path() + QStringLiteral("/out/");
    QDir().mkpath(outputDir);
    if (!fixtures::StageStandIns(startDir))
        return 1;
    const QString source = dir.path() + QStringLiteral("/three-minutes.wav");
    if (!WriteTone(source, 180))
        return 1;
    const QString out = Mp3NameFor(source, outputDir);

    QStringList codecs;
    for (const EncoderSpec &spec : EncoderTable())
        codecs << spec.codecEntry;
    double worst = 0;
    for (int codec = 0; codec < 3; ++codec) {
        EncoderSettings settings;
        settings.codecItems = codecs;
        settings.codec = codecs.at(codec);
        settings.mode = QStringLiteral("Stereo");
        settings.bitrate = QStringLiteral("128 Kbit/s");
        settings.layer = QStringLiteral("Layer III");
        settings.priorityIndex = 3;
        settings.alwaysOverwrite = true;
        settings.outputDir = outputDir;
        const OutputExpectation expected = ExpectedOutput(EncoderTable().at(size_t(codec)).kind,
                                                          settings.mode, settings.bitrate, settings.layer);
        double run = 0, check = 0;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            if (fixtures::EncodeInWindow(source, outputDir, settings, startDir, nullptr).outcome
                != RunOutcome::Done)
                return 1;
            run += clock.nsecsElapsed() / 1e9;
            clock.restart();
            if (!CheckEncodedOutput(out, source, expected).passed)
                return 1;
            check += clock.nsecsElapsed() / 1e9;
        }
        run /= rounds;
        check /= rounds;
        // The decode alone, in one piece and in two halves at once.
        double whole = 0, halves = 0;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            DecodeOutput(out, OutputDecoding::Whole);
            whole += clock.nsecsElapsed() / 1e9;
            clock.restart();
            DecodeOutput(out, OutputDecoding::InHalves);
            halves += clock.nsecsElapsed() / 1e9;
        }
        std::printf("%-9s decode in one piece %.3f s, in two halves at once %.3f s\n",
                    qPrintable(codecs.at(codec).section(QLatin1Char(' '), 0, 0)), whole / rounds,
                    halves / rounds);
        const double share = check / (run - check);
        worst = std::max(worst, share);
        std::printf(
            "%-9s run through the application %.3f s, of which the check %.3f s: the check adds %.1f %%\n",
            qPrintable(codecs.at(codec).section(QLatin1Char(' '), 0, 0)), run, check, 100 * share);
        std::fflush(stdout);
    }
    std::printf("largest share %.1f %% (goal <= 10 %%) over %d rounds\n", 100 * worst, rounds);
    setPrompter(nullptr);
    return silent.failed ? 1 : 0;
}
