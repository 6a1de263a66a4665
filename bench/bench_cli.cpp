// tonewright-cli against the stand-in encoder alone.
//
// Ten 3-minute WAV files (44.1 kHz stereo, 16-bit) are encoded to MP3 with
// the Plugger stand-in at 128 kbit/s:
//  - by the stand-in encoder on its own, one file after the other, started
//    with the command line the program would build;
//  - by `tonewright-cli encode --jobs 1` in one run (each new file checked
//    whole and published, as the program always does);
//  - by `tonewright-cli encode --jobs 2` in one run.
// Reported: the three totals, --jobs 1 as a ratio to the encoder alone
// (goal: at most 1.10), and the speed-up of --jobs 2 over --jobs 1.
//
// Run: build/bench/bench_cli [rounds]   (one round by default)
#include "AudioFixtures.h"
#include "encode/core/EncoderCommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kStage = QStringLiteral(TW_STAGE_DIR);

// Runs a program to its end with its output discarded; true when it exits with 0.
bool RunQuietly(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

void Empty(const QString &directory)
{
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    QTemporaryDir scratch;
    const QString in = scratch.filePath(QStringLiteral("in")) + QLatin1Char('/');
    const QString out = scratch.filePath(QStringLiteral("out")) + QLatin1Char('/');
    QDir().mkpath(in);
    QDir().mkpath(scratch.filePath(QStringLiteral("config/Tonewright")));
    QDir().mkpath(scratch.filePath(QStringLiteral("data")));

    // A settings file of the benchmark's own; the user's is never read.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("data")));
    QFile settings(scratch.filePath(QStringLiteral("config/Tonewright/MFTW.INI")));
    if (!settings.open(QIODevice::WriteOnly))
        return 1;
    settings.write(
        "[ENCODER]\nCodec=Plugger +   (c) Quessany\nMode=Stereo\nBitrate=128 Kbit/s\nAlwaysOverwrite=1\n");
    settings.close();

    std::printf("making ten 3-minute files...\n");
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << in + QStringLiteral("song%1.wav").arg(i);
        if (!fixtures::WriteWavSeconds(files.last(), 180))
            return 1;
    }

    const QString plugger = kStage + QStringLiteral("/encoder/plugger.exe");
    const QString cli = kStage + QStringLiteral("/tonewright-cli");
    qint64 aloneNs = 0;
    qint64 oneNs = 0;
    qint64 twoNs = 0;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        Empty(out);
        clock.start();
        for (const QString &file : files) {
            const EncoderCommandLine line =
                *BuildEncoderCommandLine({EncoderKind::Plugger, plugger, file, out, QStringLiteral("Stereo"),
                                          QStringLiteral("128 Kbit/s"), QStringLiteral("Layer III")});
            if (!RunQuietly(plugger, line.arguments, env))
                return 1;
        }
        aloneNs += clock.nsecsElapsed();

        for (const auto &[jobs, total] : {std::pair{1, &oneNs}, std::pair{2, &twoNs}}) {
            Empty(out);
            clock.start();
            if (!RunQuietly(cli,
                            {QStringLiteral("encode"), QStringLiteral("--jobs"), QString::number(jobs),
                             QStringLiteral("--quiet"), QStringLiteral("--output"), out, in},
                            env))
                return 1;
            *total += clock.nsecsElapsed();
        }
    }
    std::printf(
        "encode of %d x 10 files of 3 minutes: stand-in encoder alone %.3f s, tonewright-cli --jobs 1 "
        "%.3f s (ratio %.3f, goal <= 1.10), --jobs 2 %.3f s (speed-up %.2f over --jobs 1)\n",
        rounds, double(aloneNs) / 1e9, double(oneNs) / 1e9, double(oneNs) / double(aloneNs),
        double(twoNs) / 1e9, double(oneNs) / double(twoNs));
    return 0;
}
