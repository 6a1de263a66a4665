// A long batch through the real main window: 500 short WAV files encoded by
// the stand-in encoder in one batch, then 300 of the MP3 files decoded and
// 200 converted, one file at a time and two at once. Afterwards the program
// holds what it held before the batches (open files, threads, child
// processes, memory) within the bounds below;
// a leak of one file descriptor, thread or process per file, or of a few
// kilobytes per file, goes far beyond them.
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "ChildProcesses.h"
#include "MainWindowFixture.h"

#include "app/ConfigurePage.h"
#include "decode/DecodeProgressWindow.h"
#include "queues/QueuePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QToolButton>

#include <iostream>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TW_ADDRESS_SANITIZER
// The sanitizer runtime's count of the bytes the program holds (its header is
// not installed beside every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int kEncoded = 500;
constexpr int kDecoded = 300;
constexpr int kConverted = 200;

// What may differ after the batches: a descriptor or a thread that a library
// opens once on first use, nothing per file; no child process and no object
// below the windows at all; 2 MB of heap (2 KB for each of the 1,000 files
// the batches handled, where one leaked buffer of a file's sound or output
// would be far more); and a few megabytes resident that caches settle at.
constexpr int kMoreDescriptors = 2;
constexpr int kMoreThreads = 2;
constexpr qint64 kMoreHeapBytes = 2 << 20;
#ifdef TW_ADDRESS_SANITIZER
// The sanitizer's allocator keeps freed memory in quarantine (256 MB) and
// its size classes' regions resident; the heap count above is what tells a
// leak in that build.
constexpr qint64 kMoreResidentBytes = 512 << 20;
#else
constexpr qint64 kMoreResidentBytes = 24 << 20;
#endif

int EntriesIn(const char *directory)
{
    return int(QDir(QString::fromLatin1(directory))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

qint64 HeapBytes()
{
#ifdef TW_ADDRESS_SANITIZER
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

struct Holdings {
    int descriptors = 0;
    int threads = 0;
    int children = 0;
    qint64 resident = 0;
    qint64 heap = 0;
    int objects = 0; // below the application's windows
};

int ObjectsBelowWindows()
{
    int objects = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        objects += 1 + int(window->findChildren<QObject *>().size());
    return objects;
}

Holdings Now()
{
    ::malloc_trim(0);
    return {EntriesIn("/proc/self/fd"),
            EntriesIn("/proc/self/task"),
            fixtures::ChildProcesses(),
            ResidentBytes(),
            HeapBytes(),
            ObjectsBelowWindows()};
}

// The test runs once for each value of "Files at once" below.
class LongBatchTest : public MainWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QThread::idealThreadCount() < GetParam())
            GTEST_SKIP() << GetParam() << " files at once need as many processor cores";
        programDir = scratch.path();
        const QString stage = QStringLiteral(TW_STAGE_DIR "/");
        const QString target = scratch.filePath(QStringLiteral("encoder/plugger.exe"));
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(stage + QStringLiteral("encoder/plugger.exe"), target));
        for (const char *name : {"music", "mp3", "wav", "converted", "tmp"})
            QDir().mkpath(scratch.filePath(QString::fromLatin1(name)));
    }

    void TearDown() override
    {
        decForm.reset();
        MainWindowTest::TearDown();
    }

    QString dir(const char *name) const
    {
        return scratch.filePath(QString::fromLatin1(name)) + QLatin1Char('/');
    }

    MainWindow &startAll()
    {
        MainWindow &form = start();
        decForm = std::make_unique<DecodeProgressWindow>(&form);
        form.setDecForm(decForm.get());
        ConfigurePage &page = *form.configure;
        page.FilesAtOnce->setValue(GetParam());
        page.Codec->setCurrentIndex(2); // Plugger
        page.Bitrate->setCurrentIndex(page.Bitrate->findText(QStringLiteral("  48 Kbit/s")));
        page.EncPrio->setCurrentIndex(3);
        page.deletesource->setChecked(false);
        page.encout->setText(dir("mp3"));
        page.decout->setText(dir("wav"));
        page.DecOpF->setCurrentIndex(page.DecOpF->findText(QStringLiteral("wav")));
        page.convtmpdir->setText(dir("tmp"));
        page.convout->setText(dir("converted"));
        return form;
    }

    // Runs one batch of each kind over the given numbers of files.
    void runBatches(MainWindow &form, const QStringList &wavs, int decoded, int converted)
    {
        for (const QString &wav : wavs)
            ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, wav, QFileInfo(wav).fileName()));
        boxes.clear();
        form.encPage->startButton->click();
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
        ASSERT_TRUE(form.encodeQueue.isEmpty());

        QStringList mp3s;
        for (const QString &wav : wavs)
            mp3s << dir("mp3") + QFileInfo(wav).completeBaseName() + QStringLiteral(".mp3");
        for (const QString &mp3 : mp3s.mid(0, decoded))
            ASSERT_TRUE(form.addFile(MainWindow::Queue::Decode, mp3, QFileInfo(mp3).fileName()));
        boxes.clear();
        form.decPage->startButton->click();
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Decoding Done")});
        ASSERT_TRUE(form.decodeQueue.isEmpty());

        for (const QString &mp3 : mp3s.mid(mp3s.size() - converted))
            ASSERT_TRUE(form.addFile(MainWindow::Queue::Convert, mp3, QFileInfo(mp3).fileName()));
        boxes.clear();
        form.convPage->startButton->click();
        ASSERT_EQ(boxes.texts().last(), QStringLiteral("Converting Done"))
            << boxes.texts().join('|').toStdString();
        ASSERT_TRUE(form.convertQueue.isEmpty());
    }

    std::unique_ptr<DecodeProgressWindow> decForm;
};

TEST_P(LongBatchTest, FiveHundredFilesLeaveNoDescriptorThreadProcessOrMemoryBehind)
{
    const fixtures::WavFormat format{1, 8000, fixtures::WavSample::Pcm16};
    auto makeWavs = [&](const QString &name, int count) {
        QStringList wavs;
        for (int i = 0; i < count; ++i) {
            const QString path = dir("music") + name.arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_TRUE(fixtures::WriteWavSeconds(path, 0.3, format));
            wavs << path;
        }
        return wavs;
    };
    const QStringList warmUp = makeWavs(QStringLiteral("warm-up %1.wav"), 4);
    const QStringList wavs = makeWavs(QStringLiteral("song %1.wav"), kEncoded);
    MainWindow &form = startAll();
    ASSERT_EQ(form.configure->FilesAtOnce->value(), GetParam());

    // A first small round lets every library open what it keeps for good.
    runBatches(form, warmUp, 2, 2);
    const Holdings before = Now();

    runBatches(form, wavs, kDecoded, kConverted);
    const Holdings after = Now();

    EXPECT_EQ(QDir(dir("mp3")).entryList(QDir::Files).size(), kEncoded + 4);
    EXPECT_EQ(QDir(dir("wav")).entryList(QDir::Files).size(), kDecoded + 2);
    EXPECT_EQ(QDir(dir("converted")).entryList(QDir::Files).size(), kConverted + 2);

    EXPECT_LE(after.descriptors, before.descriptors + kMoreDescriptors);
    EXPECT_LE(after.threads, before.threads + kMoreThreads);
    EXPECT_EQ(before.children, 0);
    EXPECT_EQ(after.children, 0);
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_LE(after.heap, before.heap + kMoreHeapBytes) << before.heap << " -> " << after.heap;
    EXPECT_LE(after.resident, before.resident + kMoreResidentBytes)
        << before.resident << " -> " << after.resident;
    std::cout << "descriptors " << before.descriptors << " -> " << after.descriptors << ", threads "
              << before.threads << " -> " << after.threads << ", heap " << before.heap << " -> " << after.heap
              << ", objects " << before.objects << " -> " << after.objects << ", resident " << before.resident
              << " -> " << after.resident << "\n";
}

INSTANTIATE_TEST_SUITE_P(FilesAtOnce, LongBatchTest, ::testing::Values(1, 2), [](const auto &info) {
    return std::string(info.param == 1 ? "OneAtATime" : "TwoAtOnce");
});

} // namespace
