// The previews' start and their cost, through the real main window.
//
// Start: a private PulseAudio server with a null sink (its own
// XDG_RUNTIME_DIR; killed at the end), its monitor recorded with parec in
// 10 ms pieces from before the window starts (the window starts once the
// first piece is in). Each round picks the file in the
// page's browser, presses play ("encplay" for a WAV file, "decplay" for an
// MP3 file), lets it sound for a while, presses Stop and waits for silence. A
// thread watches the recording grow and notes when each piece arrived (one
// clock with the presses). The delay of a press is from the press to the
// arrival of the piece that holds the first non-silent sample after it.
// Reported: median, spread and first press per kind, and the presses never
// heard (goal: every press heard, median < 150 ms, the first within 50 ms).
//
// Cost: the process's CPU time (all threads, getrusage) over 10 s of a
// playing MP3 preview, as a share of one core (goal: < 3 %); the same for a
// WAV preview for comparison.
//
// Run: build/bench/bench_preview (needs no display: offscreen platform;
// needs the pulseaudio and parec programs)
#include "AudioFixtures.h"
#include "Mp3Fixtures.h"
#include "PulseFixtures.h"

#include "app/MainWindow.h"
#include "decode/DecodeProgressWindow.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "ui/core/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using fixtures::MonitorRecording;

constexpr int kPresses = 15;
constexpr int kRecordPieceMs = 10;
constexpr int kSoundingMs = 700; // a press sounds this long before Stop
constexpr int kQuietMs = 500;    // after Stop, before the next press
constexpr int kSilence = 64;     // a sample above this is sound
constexpr int kBytesPerFrame = 2 * MonitorRecording::kChannels;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Runs the event loop for `ms` milliseconds.
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reports a box on the terminal; the benchmark expects none.
class TerminalPrompter : public Prompter {
public:
    void error(const QString &text) override
    {
        ++boxes;
        std::fprintf(stderr, "error box: %s\n", qPrintable(QString(text).replace('\r', ' ')));
    }
    void information(const QString &) override {}
    bool confirm(const QString &) override { return true; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return {}; }
    int boxes = 0;
};

// Notes when the recording file grew, and to what size.
class GrowthWatch {
public:
    struct Arrival {
        Clock::time_point at;
        qint64 bytes;
    };

    explicit GrowthWatch(const QString &path)
        : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~GrowthWatch() { stop(); }

    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Spins the event loop until the first piece has arrived; false when
    // none did within `ms` milliseconds.
    bool WaitForFirstPiece(int ms)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (BytesAt(Clock::now()) == 0) {
            if (Clock::now() >= deadline)
                return false;
            Spin(10);
        }
        return true;
    }
    // Bytes arrived up to `when`.
    qint64 BytesAt(Clock::time_point when) const
    {
        std::lock_guard lock(mutex_);
        qint64 bytes = 0;
        for (const Arrival &a : arrivals_)
            if (a.at <= when)
                bytes = a.bytes;
        return bytes;
    }
    // When the byte at `offset` had arrived (nothing when it never did).
    std::optional<Clock::time_point> ArrivalOf(qint64 offset) const
    {
        std::lock_guard lock(mutex_);
        for (const Arrival &a : arrivals_)
            if (a.bytes > offset)
                return a.at;
        return {};
    }

    // When the recording's first sample was taken, read from the arrivals
    // as a steady stream of samples: no piece arrives before its last sample
    // was taken, so the earliest arrival less its length in time is closest.
    Clock::time_point start() const
    {
        std::lock_guard lock(mutex_);
        Clock::time_point start = Clock::time_point::max();
        for (const Arrival &a : arrivals_)
            start = std::min(start,
                             a.at
                                 - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                     double(a.bytes) / (kBytesPerFrame * MonitorRecording::kRate))));
        return start;
    }

private:
    void Run()
    {
        qint64 last = 0;
        while (!stop_) {
            struct stat info {};
            const Clock::time_point now = Clock::now();
            if (::stat(path_.constData(), &info) == 0 && info.st_size != last) {
                last = info.st_size;
                std::lock_guard lock(mutex_);
                arrivals_.push_back({now, last});
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    QByteArray path_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Arrival> arrivals_;
    std::thread thread_;
};

struct Press {
    Clock::time_point at;
    qint64 offset; // bytes recorded by then
};

QToolButton *Button(MainWindow &form, const char *name)
{
    QToolButton *button = form.findChild<QToolButton *>(QLatin1String(name));
    if (!button)
        std::fprintf(stderr, "no button %s\n", name);
    return button;
}

bool Pick(QueuePage *page, const QString &name)
{
    const auto items = page->fileList->findItems(name, Qt::MatchExactly);
    if (items.size() != 1) {
        std::fprintf(stderr, "%s is not in the browser\n", qPrintable(name));
        return false;
    }
    page->fileList->clearSelection();
    page->fileList->setCurrentItem(items.first(), QItemSelectionModel::ClearAndSelect);
    return true;
}

// Presses Play and Stop of the page `kPresses` times; gives each press.
std::vector<Press> PressRounds(MainWindow &form, int page, QueuePage *queuePage, const QString &file,
                               const char *play, const char *stop, const GrowthWatch &watch)
{
    form.MainBoard->setCurrentIndex(page);
    QToolButton *playButton = Button(form, play);
    QToolButton *stopButton = Button(form, stop);
    if (!playButton || !stopButton || !Pick(queuePage, file))
        return {};
    std::vector<Press> presses;
    for (int i = 0; i < kPresses; ++i) {
        const Clock::time_point at = Clock::now();
        playButton->click();
        presses.push_back({at, watch.BytesAt(at)});
        Spin(kSoundingMs);
        stopButton->click();
        Spin(kQuietMs);
    }
    return presses;
}

struct Figures {
    std::vector<double> delays;        // ms, in press order: arrival at the recorder
    std::vector<double> bySampleClock; // ms: the sample's place in the recording
    int unheard = 0;
    std::vector<size_t> unheardPresses; // their numbers, from 1
    bool firstHeard = false;            // the very first press was heard
};

// The first sound after each press (before the next press) and its arrival.
Figures Delays(const std::vector<Press> &presses, const std::vector<qint16> &samples,
               const GrowthWatch &watch)
{
    Figures figures;
    for (size_t p = 0; p < presses.size(); ++p) {
        const qint64 from = presses[p].offset / 2;
        const qint64 to = p + 1 < presses.size() ? presses[p + 1].offset / 2 : qint64(samples.size());
        std::optional<qint64> heard;
        for (qint64 i = from; i < std::min<qint64>(to, qint64(samples.size())); ++i)
            if (std::abs(int(samples[size_t(i)])) > kSilence) {
                heard = i;
                break;
            }
        const auto arrival = heard ? watch.ArrivalOf(*heard * 2) : std::nullopt;
        if (!arrival) {
            ++figures.unheard;
            figures.unheardPresses.push_back(p + 1);
            continue;
        }
        if (p == 0)
            figures.firstHeard = true;
        figures.delays.push_back(Ms(*arrival - presses[p].at));
        const double sampleMs =
            1000.0 * double(*heard / MonitorRecording::kChannels) / MonitorRecording::kRate;
        figures.bySampleClock.push_back(Ms(watch.start() - presses[p].at) + sampleMs);
    }
    return figures;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const char *kind, const Figures &figures)
{
    if (figures.delays.empty()) {
        std::printf("%s: no press was heard\n", kind);
        return;
    }
    std::vector<double> sorted = figures.delays;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double median = Median(sorted);
    std::printf("%s: Play to first sound, %zu presses: median %.1f ms, min %.1f, max %.1f, "
                "quartiles %.1f..%.1f, first press %s%.1f ms%s (goal: median < 150 ms, first < 50 ms)\n",
                kind, n, median, sorted.front(), sorted.back(), sorted[n / 4], sorted[(3 * n) / 4],
                figures.firstHeard ? "" : "UNHEARD, first heard ", figures.delays.front(),
                figures.unheard ? " - SOME PRESSES UNHEARD" : "");
    if (figures.unheard) {
        std::printf("%s: unheard presses:", kind);
        for (const size_t press : figures.unheardPresses)
            std::printf(" #%zu", press);
        std::printf("\n");
    }
    std::printf("%s: each press (ms):", kind);
    for (const double d : figures.delays)
        std::printf(" %.0f", d);
    std::printf("\n%s: cross-check, the sample's place in the recording as time: median %.1f ms\n", kind,
                Median(figures.bySampleClock));
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU share of one core while the page's preview plays for ten seconds.
double PlayingCpuShare(MainWindow &form, int page, QueuePage *queuePage, const QString &file,
                       const char *play, const char *stop)
{
    form.MainBoard->setCurrentIndex(page);
    QToolButton *playButton = Button(form, play);
    QToolButton *stopButton = Button(form, stop);
    if (!playButton || !stopButton || !Pick(queuePage, file))
        return -1;
    playButton->click();
    Spin(1000); // under way
    const double cpuBefore = CpuSeconds();
    const Clock::time_point before = Clock::now();
    Spin(10000);
    const double cpu = CpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - before).count();
    stopButton->click();
    Spin(300);
    return cpu / wall;
}

int Run(const QDir &dir, TerminalPrompter &boxes)
{
    fixtures::PrivatePulse &pulse = fixtures::PrivatePulse::Shared();
    if (!pulse.started()) {
        std::fprintf(stderr, "pulseaudio did not start\n");
        return 1;
    }
    // Long enough that no press hears its file end.
    if (!fixtures::WriteWavSeconds(dir.filePath("tone.wav"), 5.0)
        || !fixtures::WriteMp3(dir.filePath("tone.mp3"), 5.0)
        || !fixtures::WriteWavSeconds(dir.filePath("long.wav"), 15.0)
        || !fixtures::WriteMp3(dir.filePath("long.mp3"), 15.0)) {
        std::fprintf(stderr, "cannot write the test files\n");
        return 1;
    }
    QDir::setCurrent(dir.path()); // the browsers list the current directory

    int result = 0;
    {
        // The recording first, as a sound device that is there before the
        // application starts: the window's start-up is measured with it.
        const QString recordingPath = pulse.path("monitor.raw");
        MonitorRecording recording(recordingPath, kRecordPieceMs);
        if (!recording.started()) {
            std::fprintf(stderr, "parec did not start\n");
            return 1;
        }
        GrowthWatch watch(recordingPath);
        // The idle null sink renders two seconds at a time; the recorder's
        // short pieces take over only at the end of the block under way, and
        // nothing is recorded (nor played) before. The window starts once the
        // first piece is in, so that no press falls into that block.
        if (!watch.WaitForFirstPiece(10000)) {
            std::fprintf(stderr, "parec recorded nothing\n");
            return 1;
        }
        auto form = std::make_unique<MainWindow>();
        auto decForm = std::make_unique<DecodeProgressWindow>(form.get());
        form->setDecForm(decForm.get());
        form->show();
        Spin(500); // the recording is under way
        const std::vector<Press> wav = PressRounds(*form, MainWindow::EncodePage, form->encPage, "tone.wav",
                                                   "encplay", "encstop", watch);
        const std::vector<Press> mp3 = PressRounds(*form, MainWindow::DecodePage, form->decPage, "tone.mp3",
                                                   "decplay", "decstop", watch);
        Spin(200);
        const std::vector<qint16> samples = recording.Samples();
        watch.stop();
        if (wav.size() != size_t(kPresses) || mp3.size() != size_t(kPresses))
            return 1;
        const Figures wavFigures = Delays(wav, samples, watch);
        const Figures mp3Figures = Delays(mp3, samples, watch);
        Report("WAV preview", wavFigures);
        Report("MP3 preview", mp3Figures);
        if (wavFigures.unheard || mp3Figures.unheard)
            result = 1;

        const double mp3Cpu =
            PlayingCpuShare(*form, MainWindow::DecodePage, form->decPage, "long.mp3", "decplay", "decstop");
        const double wavCpu =
            PlayingCpuShare(*form, MainWindow::EncodePage, form->encPage, "long.wav", "encplay", "encstop");
        std::printf("MP3 preview playing: CPU %.2f %% of one core over 10 s (goal: < 3 %%)\n", 100 * mp3Cpu);
        std::printf("WAV preview playing: CPU %.2f %% of one core over 10 s (for comparison)\n",
                    100 * wavCpu);
        if (mp3Cpu < 0 || wavCpu < 0 || boxes.boxes)
            result = 1;
        decForm.reset(); // a child of the main window: it goes first
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome; // no user settings read or written
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    // The sound server before anything reaches for sound; it is killed
    // after the application object is gone.
    fixtures::PrivatePulse::Shared();
    int result = 1;
    {
        QApplication app(argc, argv);
        TerminalPrompter boxes;
        setPrompter(&boxes);
        QTemporaryDir dir;
        const QString previousDir = QDir::currentPath();
        if (dir.isValid())
            result = Run(QDir(dir.path()), boxes);
        QDir::setCurrent(previousDir);
        setPrompter(nullptr);
    }
    return result;
}
