// The cost of running an encoder through the application: the same 60-second
// WAV file encoded by a stand-in encoder started on its own, and by the same
// stand-in started through the per-file operation (command line, console
// runner, line rules and the progress window). Compare the real times of the
// pairs: the application should add no more than a few per cent.
#include "encode/EncodeFile.h"
#include "encode/EncoderCommandLine.h"
#include "encode/RunFlags.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Answers every box without showing it; the benchmark expects none.
class SilentPrompter : public Prompter {
public:
    void error(const QString &text) override { qWarning("error box: %s", qPrintable(text)); }
    void information(const QString &) override {}
    bool confirm(const QString &) override { return true; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

struct Workspace {
    QTemporaryDir dir;
    QString startDir;
    QString source;
    QString outputDir;

    Workspace()
    {
        startDir = dir.path() + QStringLiteral("/start/");
        outputDir = dir.path() + QStringLiteral("/out/");
        QDir().mkpath(outputDir);
        const QString stage = QStringLiteral(TW_STAGE_DIR "/");
        for (const QString &program : {QStringLiteral("mp3.dll"), QStringLiteral("bladeenc/bladeenc.exe"),
                                       QStringLiteral("encoder/plugger.exe")}) {
            QDir().mkpath(QFileInfo(startDir + program).path());
            QFile::copy(stage + program, startDir + program);
        }
        source = dir.path() + QStringLiteral("/minute.wav");
        WriteTone(source, 60);
    }

    static void WriteTone(const QString &path, int seconds)
    {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        if (!file)
            std::abort();
        std::vector<short> block(2 * 4410);
        for (int n = 0; n < seconds * 10; ++n) {
            for (int i = 0; i < 4410; ++i) {
                const double t = double(n * 4410 + i) / 44100.0;
                block[2 * i] = short(8000 * std::sin(2 * M_PI * 440 * t));
                block[2 * i + 1] = short(8000 * std::sin(2 * M_PI * 660 * t));
            }
            sf_writef_short(file, block.data(), 4410);
        }
        sf_close(file);
    }
};

Workspace &Space()
{
    static Workspace space;
    return space;
}

const QStringList kCodecs{QStringLiteral("Mf98Enc   (c) Marrowfield"),
                          QStringLiteral("BladeEnc   (c) Valtorren"),
                          QStringLiteral("Plugger +   (c) Quessany")};

EncoderSettings Settings(int codec)
{
    EncoderSettings settings;
    settings.codecItems = kCodecs;
    settings.codec = kCodecs.at(codec);
    settings.mode = QStringLiteral("Stereo");
    settings.bitrate = QStringLiteral("128 Kbit/s");
    settings.layer = QStringLiteral("Layer III");
    settings.priorityIndex = 3;
    settings.alwaysOverwrite = true;
    settings.outputDir = Space().outputDir;
    return settings;
}

// The program and arguments the application would start for this codec.
EncoderCommandLine DirectCommand(int codec)
{
    const Workspace &space = Space();
    static const char *programs[] = {"mp3.dll", "bladeenc/bladeenc.exe", "encoder/plugger.exe"};
    static const EncoderKind kinds[] = {EncoderKind::Mf98Enc, EncoderKind::BladeEnc,
                                        EncoderKind::Plugger};
    const EncoderSettings settings = Settings(codec);
    return *BuildEncoderCommandLine({kinds[codec], space.startDir + QLatin1String(programs[codec]),
                                     space.source, space.outputDir, settings.mode,
                                     settings.bitrate, settings.layer});
}

void BM_StandInAlone(benchmark::State &state)
{
    const int codec = int(state.range(0));
    const EncoderCommandLine line = DirectCommand(codec);
    const QString out = Mp3NameFor(Space().source, Space().outputDir);
    for (auto _ : state) {
        QFile::remove(out);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(line.application.trimmed(), line.arguments);
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAll());
        if (process.exitCode() != 0)
            state.SkipWithError("the stand-in failed");
    }
}

void BM_StandInThroughApplication(benchmark::State &state)
{
    const int codec = int(state.range(0));
    const EncoderSettings settings = Settings(codec);
    for (auto _ : state) {
        if (!EncodeFile(Space().source, Space().outputDir, settings, Space().startDir, nullptr))
            state.SkipWithError("the run failed");
    }
}

// Each pair runs back to back, so that both halves meet the same machine load.
void RegisterPairs()
{
    const char *names[] = {"Mf98Enc", "BladeEnc", "Plugger"};
    for (int codec = 0; codec < 3; ++codec) {
        for (const auto &[half, function] :
             {std::pair{"StandInAlone", &BM_StandInAlone},
              std::pair{"StandInThroughApplication", &BM_StandInThroughApplication}}) {
            benchmark::RegisterBenchmark((std::string(names[codec]) + "/" + half).c_str(), function)
                ->Arg(codec)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(5)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentPrompter silent;
    setPrompter(&silent);
    RegisterPairs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setPrompter(nullptr);
    return 0;
}
