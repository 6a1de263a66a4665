// Decoding through the application against the mpg123 program, and memory.
//
// Speed: ten 3-minute MP3 files (44.1 kHz stereo, 128 kbit/s Layer III, made
// here with LAME) decoded to WAV through the decoding window
// (progress window, engine thread, ordered notifications) and with
// `mpg123 -w`, alternating file by file, three rounds. Reported: both totals and
// The window's decoding time as a ratio to mpg123's (goal: at most 1.05).
//
// Memory: the peak resident size (VmHWM) of a process that decodes a
// 60-minute file against one that decodes a 1-minute file, each in a child
// process of its own (goal: at most 20 MiB more).
//
// Run: build/bench/bench_decode_file (needs no display: offscreen platform)
#include "AudioFixtures.h"
#include "DecodeInWindow.h"
#include "Mp3Fixtures.h"
#include "decode/DecodeProgressWindow.h"
#include "ui/core/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// Reports a box on the terminal; the benchmark expects none.
class TerminalPrompter : public Prompter {
public:
    void error(const QString &text) override { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); }
    void information(const QString &) override {}
    bool confirm(const QString &) override { return true; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return {}; }
};

bool AppDecode(DecodeProgressWindow &form, const QString &input, const QString &output)
{
    return fixtures::DecodeInWindow(form, input, output, QStringLiteral("wav"), 2, true).outcome
        == RunOutcome::Done;
}

bool ReferenceDecode(const QString &input, const QString &output)
{
    return QProcess::execute(QStringLiteral("/usr/bin/mpg123"), {"-q", "-w", output, input}) == 0;
}

long PeakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Child: decode one file and print the peak resident size in KiB.
int DecodeOneAndReport(const QString &input, const QString &output)
{
    QWidget mainWindow;
    DecodeProgressWindow form(&mainWindow);
    if (!form.previewEngine() || !AppDecode(form, input, output))
        return 1;
    std::printf("%ld\n", PeakResidentKiB());
    return 0;
}

long ChildPeak(const QString &input, const QString &output)
{
    QProcess child;
    child.start(QApplication::applicationFilePath(), {"--decode-one", input, output});
    child.waitForFinished(-1);
    QFile::remove(output);
    return child.exitCode() == 0 ? child.readAllStandardOutput().trimmed().toLong() : -1;
}

int Speed(const QDir &dir)
{
    std::printf("making ten 3-minute files...\n");
    const QByteArray song = fixtures::EncodeMp3(180);
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << dir.filePath(QStringLiteral("song%1.mp3").arg(i));
        if (!fixtures::WriteBytes(files.last(), song))
            return 1;
    }
    QWidget mainWindow;
    DecodeProgressWindow form(&mainWindow);
    if (!form.previewEngine())
        return 1;
    const QString out = dir.filePath("out.wav");
    qint64 appNs = 0, mpg123Ns = 0;
    QElapsedTimer clock;
    for (int round = 0; round < 3; ++round) {
        for (const QString &file : files) {
            clock.start();
            if (!AppDecode(form, file, out))
                return 1;
            appNs += clock.nsecsElapsed();
            QFile::remove(out);
            clock.start();
            if (!ReferenceDecode(file, out))
                return 1;
            mpg123Ns += clock.nsecsElapsed();
            QFile::remove(out);
        }
    }
    std::printf(
        "speed: decoding window %.3f s, mpg123 -w %.3f s for 3 x 10 files of 3 minutes; ratio %.3f (goal "
        "<= 1.05)\n",
        double(appNs) / 1e9, double(mpg123Ns) / 1e9, double(appNs) / double(mpg123Ns));
    return 0;
}

int Memory(const QDir &dir)
{
    // Frames without an Info tag chain into one longer stream.
    fixtures::Mp3Format noInfoTag;
    noInfoTag.infoTag = false;
    const QByteArray minute = fixtures::EncodeMp3(60, noInfoTag);
    const QString shortFile = dir.filePath("minute.mp3");
    const QString longFile = dir.filePath("hour.mp3");
    if (!fixtures::WriteBytes(shortFile, minute))
        return 1;
    QFile hour(longFile);
    if (!hour.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < 60; ++i)
        hour.write(minute);
    hour.close();
    const long shortPeak = ChildPeak(shortFile, dir.filePath("minute.wav"));
    const long longPeak = ChildPeak(longFile, dir.filePath("hour.wav"));
    if (shortPeak < 0 || longPeak < 0)
        return 1;
    std::printf(
        "memory: peak resident 1-minute %ld KiB, 60-minute %ld KiB, difference %.2f MiB (goal <= 20 MiB)\n",
        shortPeak, longPeak, double(longPeak - shortPeak) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TerminalPrompter boxes;
    setPrompter(&boxes);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == "--decode-one")
        return DecodeOneAndReport(arguments.at(2), arguments.at(3));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const int speed = Speed(QDir(dir.path()));
    const int memory = Memory(QDir(dir.path()));
    setPrompter(nullptr);
    return speed != 0 || memory != 0 ? 1 : 0;
}
