// The cost of running an encoder through the application: the same 60-second
// stereo WAV file (44.1 kHz, 16 bit, 128 kbit/s stereo) encoded by a stand-in
// encoder started on its own, and by the same stand-in started through the
// per-file operation (command line, console runner, line rules and the
// progress window). The application should add no more than 5 per cent.
#include "EncodeInWindow.h"
#include "StandInStage.h"
#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderTable.h"
#include "ui/core/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

extern char **environ;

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
        if (!fixtures::StageStandIns(startDir))
            std::abort();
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

const QStringList kCodecs = [] {
    QStringList codecs;
    for (const EncoderSpec &spec : EncoderTable())
        codecs << spec.codecEntry;
    return codecs;
}();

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
    const EncoderSpec &spec = EncoderTable().at(size_t(codec));
    const EncoderSettings settings = Settings(codec);
    return *BuildEncoderCommandLine({spec.kind, space.startDir + spec.program, space.source, space.outputDir,
                                     settings.mode, settings.bitrate, settings.layer});
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The stand-in started on its own, with the application's argv and its
// output discarded.
double RunAlone(const EncoderCommandLine &line, const QString &out)
{
    QFile::remove(out);
    const QByteArray program = QFile::encodeName(line.application.trimmed());
    QList<QByteArray> arguments{program};
    for (const QString &argument : line.arguments)
        arguments << QFile::encodeName(argument);
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (error != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return Seconds(start);
}

// The same file through the per-file operation: the run copy of Mf98Enc, the
// command line, the console runner, the line rules and the progress window.
double RunThroughApplication(const EncoderSettings &settings)
{
    const auto start = std::chrono::steady_clock::now();
    const bool done =
        fixtures::EncodeInWindow(Space().source, Space().outputDir, settings, Space().startDir, nullptr)
            .outcome
        == RunOutcome::Done;
    const double seconds = Seconds(start);
    if (!done)
        std::abort();
    return seconds;
}

// Each iteration runs both halves back to back, so that they meet the same
// machine load; the iteration time is the application's run, and the counters
// give both means and their ratio (goal: at most 1.05).
void BM_ThroughApplicationVsAlone(benchmark::State &state)
{
    const int codec = int(state.range(0));
    const EncoderCommandLine line = DirectCommand(codec);
    const EncoderSettings settings = Settings(codec);
    const QString out = Mp3NameFor(Space().source, Space().outputDir);
    double alone = 0;
    double application = 0;
    bool aloneFirst = true; // alternate the order, so that neither half always goes first
    for (auto _ : state) {
        if (aloneFirst)
            alone += RunAlone(line, out);
        const double seconds = RunThroughApplication(settings);
        if (!aloneFirst)
            alone += RunAlone(line, out);
        aloneFirst = !aloneFirst;
        application += seconds;
        state.SetIterationTime(seconds);
    }
    const double n = double(state.iterations());
    state.counters["alone_ms"] = 1000 * alone / n;
    state.counters["app_ms"] = 1000 * application / n;
    state.counters["ratio"] = application / alone;
}

// 0 Mf98Enc, 1 BladeEnc, 2 Plugger
BENCHMARK(BM_ThroughApplicationVsAlone)
    ->ArgName("codec")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentPrompter silent;
    setPrompter(&silent);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setPrompter(nullptr);
    return 0;
}
