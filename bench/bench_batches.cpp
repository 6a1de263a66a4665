// Batches of several files at once against one at a time, through the main
// window.
//
// Ten 3-minute files for each batch: WAV files encoded with the Plugger
// stand-in encoder (LAME), MP3 files converted to MP3 (decoding window, then
// the same encoder), MP3 files decoded to WAV. Each batch runs with "Files at
// once" at 1 and at 2, alternating which goes first, `rounds` times.
// Reported per batch: the wall-clock time of each setting and their ratio
// (goals on two cores: encoding <= 0.55, conversion <= 0.59, decoding <=
// 0.63), and the CPU time (this process and the encoders it waited for) of
// each and their ratio (goal <= 1.05).
//
// The speed-up predicted for more cores comes from Amdahl's law: the
// measured two-file speed-up S2 gives the serial share s = 2 / S2 - 1 of a
// batch, and n cores then give 1 / (s + (1 - s) / n). The files of a batch are
// independent, so s stands for what the files share (the disk, the queue,
// the window); the prediction assumes it stays as measured.
//
// The decoding batch flushes each output to disk before it is published. Run
// the benchmark a second time under `eatmydata` (which makes fsync and its
// kin return at once) to see the figures without the flush; the difference of
// the two N = 1 times is the disk's share.
//
// Run: build/bench/bench_batches [rounds]   (one round by default)
#include "AudioFixtures.h"
#include "BatchPrompter.h"
#include "Mp3Fixtures.h"
#include "app/ConfigurePage.h"
#include "app/MainWindow.h"
#include "decode/DecodeProgressWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

// CPU time of this process and of its children that have been waited for.
double CpuSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

struct Totals {
    double wall = 0;
    double cpu = 0;
};

struct Batch {
    const char *name;
    double wallGoal;
    MainWindow::Queue queue;
    std::function<void()> start;
    JobList *jobs;
    QStringList sources;
    QString outputDir;
    Totals at[2]; // files at once 1 and 2
};

double Amdahl(double speedUp, int cores)
{
    const double serial = std::clamp(2.0 / speedUp - 1.0, 0.0, 1.0);
    return 1.0 / (serial + (1.0 - serial) / cores);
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
    if (QThread::idealThreadCount() < 2) {
        std::fprintf(stderr, "this benchmark needs two processor cores\n");
        return 1;
    }
    BatchPrompter silent;
    setPrompter(&silent);

    const QString startDir = scratch.filePath(QStringLiteral("start")) + QLatin1Char('/');
    const QString plugger = startDir + QStringLiteral("encoder/plugger.exe");
    QDir().mkpath(QFileInfo(plugger).path());
    if (!QFile::copy(QStringLiteral(TW_STAGE_DIR "/encoder/plugger.exe"), plugger))
        return 1;
    const auto dir = [&](const char *name) {
        const QString path = scratch.filePath(QLatin1String(name)) + QLatin1Char('/');
        QDir().mkpath(path);
        return path;
    };

    std::printf("making ten 3-minute WAV files and ten 3-minute MP3 files...\n");
    QStringList wavs;
    QStringList mp3s;
    const QByteArray song = fixtures::EncodeMp3(180);
    for (int i = 0; i < 10; ++i) {
        wavs << dir("wav") + QStringLiteral("take%1.wav").arg(i);
        mp3s << dir("mp3") + QStringLiteral("song%1.mp3").arg(i);
        if (!fixtures::WriteWavSeconds(wavs.last(), 180) || !fixtures::WriteBytes(mp3s.last(), song))
            return 1;
    }

    MainWindow form(nullptr, startDir);
    DecodeProgressWindow decoder(&form);
    form.setDecForm(&decoder);
    ConfigurePage &page = *form.configure;
    page.Codec->setCurrentIndex(2);
    page.Mode->setCurrentIndex(page.Mode->findText(QStringLiteral("Stereo")));
    page.Bitrate->setCurrentIndex(page.Bitrate->findText(QStringLiteral("128 Kbit/s")));
    page.Layer->setCurrentIndex(page.Layer->findText(QStringLiteral("Layer III")));
    page.EncPrio->setCurrentIndex(2);
    page.DecPrio->setCurrentIndex(2);
    page.EncAOW->setChecked(true);
    page.DecAOW->setChecked(true);
    page.leavesource->setChecked(false);
    page.encout->setText(dir("encoded"));
    page.decout->setText(dir("decoded"));
    page.DecOpF->setCurrentIndex(0);
    page.convtmpdir->setText(dir("tmp"));
    page.convout->setText(dir("converted"));

    Batch batches[] = {
        {"encoding",
         0.55,
         MainWindow::Queue::Encode,
         [&] { form.onEncodeStart(); },
         &form.encodeQueue,
         wavs,
         page.encout->text(),
         {}},
        {"conversion",
         0.59,
         MainWindow::Queue::Convert,
         [&] { form.onConvertStart(); },
         &form.convertQueue,
         mp3s,
         page.convout->text(),
         {}},
        {"decoding",
         0.63,
         MainWindow::Queue::Decode,
         [&] { form.onDecodeStart(); },
         &form.decodeQueue,
         mp3s,
         page.decout->text(),
         {}},
    };

    bool twoFirst = false; // alternate, so that neither setting always goes first
    for (int round = 0; round < rounds; ++round) {
        for (Batch &batch : batches) {
            for (int half = 0; half < 2; ++half) {
                const int setting = (half == 0) == twoFirst ? 1 : 0;
                page.FilesAtOnce->setValue(setting + 1);
                for (const QString &source : batch.sources)
                    form.addFile(batch.queue, source, QFileInfo(source).fileName());
                QElapsedTimer clock;
                const double cpuBefore = CpuSeconds();
                clock.start();
                batch.start();
                batch.at[setting].wall += double(clock.nsecsElapsed()) / 1e9;
                batch.at[setting].cpu += CpuSeconds() - cpuBefore;
                if (silent.failed || !batch.jobs->isEmpty())
                    return 1;
                // The next batch writes its outputs afresh.
                QDir outputs(batch.outputDir);
                for (const QString &name : outputs.entryList(QDir::Files))
                    outputs.remove(name);
            }
            twoFirst = !twoFirst;
        }
    }

    std::printf("%d round(s), ten 3-minute files per batch, %d cores here\n", rounds,
                QThread::idealThreadCount());
    for (const Batch &batch : batches) {
        const double wallRatio = batch.at[1].wall / batch.at[0].wall;
        const double cpuRatio = batch.at[1].cpu / batch.at[0].cpu;
        const double speedUp = 1.0 / wallRatio;
        std::printf(
            "%-10s  1 at once %7.2f s (CPU %7.2f s)  2 at once %7.2f s (CPU %7.2f s)\n"
            "            time ratio %.3f (goal <= %.2f), speed-up %.2f, CPU ratio %.3f (goal <= 1.05)\n"
            "            predicted speed-up: 4 cores %.2f, 8 cores %.2f\n",
            batch.name, batch.at[0].wall, batch.at[0].cpu, batch.at[1].wall, batch.at[1].cpu, wallRatio,
            batch.wallGoal, speedUp, cpuRatio, Amdahl(speedUp, 4), Amdahl(speedUp, 8));
    }
    setPrompter(nullptr);
    return 0;
}
