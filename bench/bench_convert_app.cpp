// The conversion through the application against the two programs alone.
//
// Ten 3-minute MP3 files (44.1 kHz stereo, 128 kbit/s Layer III, made here
// with LAME) are converted, file by file and alternating:
//  - through the application: the main window's Convert button with the real
//    decoding window and engine, the Plugger stand-in encoder through the
//    encoding window, the pending tags and the queue;
//  - by `mpg123 -w` into a WAV file, followed by the same stand-in encoder
//    started on its own with the command line the application would build.
// Reported: both totals and the application's time as a ratio to the
// programs' (goal: at most 1.05).
//
// Run: build/bench/bench_convert_app [rounds]   (one round by default)
#include "AudioFixtures.h"
#include "BatchPrompter.h"
#include "Mp3Fixtures.h"
#include "app/ConfigurePage.h"
#include "app/MainWindow.h"
#include "decode/DecodeProgressWindow.h"
#include "encode/core/EncoderCommandLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <numbers>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

// Runs a program with its output discarded; true when it exits with 0.
bool RunQuietly(const QString &program, const QStringList &arguments)
{
    QList<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        bytes << QFile::encodeName(argument);
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return error == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    // A settings directory of the benchmark's own: the user's is never read or written.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("config"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    BatchPrompter silent;
    setPrompter(&silent);

    const QString startDir = scratch.filePath(QStringLiteral("start")) + QLatin1Char('/');
    const QString plugger = startDir + QStringLiteral("encoder/plugger.exe");
    QDir().mkpath(QFileInfo(plugger).path());
    if (!QFile::copy(QStringLiteral(TW_STAGE_DIR "/encoder/plugger.exe"), plugger))
        return 1;
    const QString tempDir = scratch.filePath(QStringLiteral("tmp")) + QLatin1Char('/');
    const QString appOut = scratch.filePath(QStringLiteral("app")) + QLatin1Char('/');
    const QString aloneOut = scratch.filePath(QStringLiteral("alone")) + QLatin1Char('/');
    for (const QString &dir : {tempDir, appOut, aloneOut})
        QDir().mkpath(dir);

    std::printf("making ten 3-minute files...\n");
    const QByteArray song = fixtures::EncodeMp3(180);
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << scratch.filePath(QStringLiteral("song%1.mp3").arg(i));
        if (!fixtures::WriteBytes(files.last(), song))
            return 1;
    }

    qint64 applicationNs = 0;
    qint64 aloneNs = 0;
    {
        MainWindow form(nullptr, startDir);
        DecodeProgressWindow decoder(&form);
        form.setDecForm(&decoder);
        ConfigurePage &page = *form.configure;
        page.Codec->setCurrentIndex(2);
        page.Mode->setCurrentIndex(page.Mode->findText(QStringLiteral("Stereo")));
        page.Bitrate->setCurrentIndex(page.Bitrate->findText(QStringLiteral("128 Kbit/s")));
        page.Layer->setCurrentIndex(page.Layer->findText(QStringLiteral("Layer III")));
        page.EncPrio->setCurrentIndex(3);
        page.DecPrio->setCurrentIndex(2);
        page.EncAOW->setChecked(true);
        page.convtmpdir->setText(tempDir);
        page.convout->setText(appOut);

        QElapsedTimer clock;
        bool applicationFirst = true; // alternate, so that neither always goes first
        for (int round = 0; round < rounds; ++round) {
            for (const QString &file : files) {
                for (int half = 0; half < 2; ++half) {
                    if ((half == 0) == applicationFirst) {
                        clock.start();
                        form.addFile(MainWindow::Queue::Convert, file, QFileInfo(file).fileName());
                        form.onConvertStart();
                        applicationNs += clock.nsecsElapsed();
                        if (silent.failed || !form.convertQueue.isEmpty())
                            return 1;
                    } else {
                        const QString wav =
                            tempDir + QFileInfo(file).completeBaseName() + QStringLiteral(".wav");
                        const EncoderCommandLine line = *BuildEncoderCommandLine(
                            {EncoderKind::Plugger, plugger, wav, aloneOut, QStringLiteral("Stereo"),
                             QStringLiteral("128 Kbit/s"), QStringLiteral("Layer III")});
                        clock.start();
                        if (!RunQuietly(QStringLiteral("/usr/bin/mpg123"), {"-q", "-w", wav, file})
                            || !RunQuietly(plugger, line.arguments))
                            return 1;
                        aloneNs += clock.nsecsElapsed();
                        QFile::remove(wav);
                    }
                }
                applicationFirst = !applicationFirst;
            }
        }
    }
    std::printf(
        "conversion: application %.3f s, mpg123 -w + stand-in encoder %.3f s for %d x 10 files of 3 minutes;"
        " ratio %.3f (goal <= 1.05)\n",
        double(applicationNs) / 1e9, double(aloneNs) / 1e9, rounds, double(applicationNs) / double(aloneNs));
    setPrompter(nullptr);
    return 0;
}
