/*
 * Runs whole encode batches through EncodeTestBed, using the encoder programs below its start
 * directory, and checks what each batch leaves behind: the message boxes recorded by
 * ScriptedPrompter, the MP3 files with their ID3 tags as decoded, the queue, the pending tags and
 * tag writes, the main window caption and the application title. bed.run() returns only after the
 * batch is over, so anything that has to act while a file is encoding is driven by a QTimer that
 * polls the top-level widgets during the run. The cancel suite's labels tie the codec indexes 0, 1
 * and 2 to Mf98Enc, BladeEnc and Plugger.
 */
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "BoxTexts.h"
#include "FileAccess.h"
#include "ScopedEnvironment.h"
#include "ScriptedPrompter.h"
#include "test_encode_batch_bed.h"

#include "encode/EncodeProgressWindow.h"
#include "encode/core/ConsoleRunner.h"
#include "files/core/StagingDirectory.h"
#include "ui/core/ApplicationTitle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Kind = ScriptedPrompter::Kind;

// Lists only regular files matching *.mp3 and returns bare file names, so tests compare them with
// plain names.
QStringList Mp3FilesIn(const QString &directory)
{
    return QDir(directory).entryList({QStringLiteral("*.mp3")}, QDir::Files);
}

// Presses Cancel in the n-th progress window (counting from 1) as soon as its
// bar has moved, that is while the encoder is working on the file.
class CancelDuringRun : public QObject {
public:
    // The 2 ms timer keeps polling for as long as the object lives; creating the object before
    // bed.run() is what lets it act during the run.
    explicit CancelDuringRun(int window)
        : window_(window)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(2);
    }
    bool pressed() const { return pressed_; }

private:
    // Each poll looks at every visible progress window that has not finished. A window other than
    // current_ counts as the next one seen. Cancel is clicked only once, in window number window_,
    // as soon as its bar is above 0, which means the encoder has reported progress.
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<EncodeProgressWindow *>(widget);
            if (!form || !form->isVisible() || form->finished())
                continue;
            if (form != current_) { // a new window (it may reuse a gone one's address)
                current_ = form;
                ++seen_;
            }
            if (!pressed_ && seen_ == window_ && form->panel().bar->value() > 0) {
                pressed_ = true;
                form->panel().cancel->click();
            }
        }
    }
    int window_;
    QTimer timer_;
    // QPointer turns null when its window is deleted, so a later window at the same address still
    // differs from current_ and is counted.
    QPointer<EncodeProgressWindow> current_;
    int seen_ = 0;
    bool pressed_ = false;
};

// The setting texts given to the bed and the input WAV's channels and rate, then what the decoded
// MP3 must show: channels, MPEG layer, bitrate in kbit/s and mode.
struct EncoderCase {
    const char *name;
    int codec;
    const char *mode;
    const char *bitrate;
    const char *layer;
    int inputChannels;
    int sampleRate;
    int outputChannels;
    int outputLayer;
    int outputBitrateKbps;
    int outputMode; // mpg123's mode: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
};

void PrintTo(const EncoderCase &c, std::ostream *out)
{
    *out << c.name;
}

class EncodeEachEncoder : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(EncodeEachEncoder, TurnsTheQueuedWavIntoAPlayableMp3)
{
    const EncoderCase &c = GetParam();
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.codec = EncodeTestBed::Codec(c.codec);
    bed.settings.mode = QString::fromUtf8(c.mode);
    bed.settings.bitrate = QString::fromUtf8(c.bitrate);
    bed.settings.layer = QString::fromUtf8(c.layer);
    const double seconds = 1.5;
    const QString source = bed.wav(QStringLiteral("in/take one.wav"), seconds, c.inputChannels, c.sampleRate);
    bed.queue(source);

    bed.run();

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
    const QString out = bed.settings.outputDir + QStringLiteral("take one.mp3");
    const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(out);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.channels, c.outputChannels);
    EXPECT_EQ(audio.sampleRate, c.sampleRate);
    EXPECT_EQ(audio.layer, c.outputLayer);
    EXPECT_EQ(audio.bitrateKbps, c.outputBitrateKbps);
    EXPECT_EQ(audio.mode, c.outputMode);
    EXPECT_NEAR(audio.seconds(), seconds, 0.1);

    QFile mp3(out);
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    // An ID3v1 tag fills the last 128 bytes: "TAG" and then a 30-byte title, which must begin with
    // the source's base name.
    mp3.seek(mp3.size() - 128);
    const QByteArray tag = mp3.read(128);
    EXPECT_TRUE(tag.startsWith("TAG"));
    EXPECT_TRUE(tag.mid(3, 30).startsWith("take one"));

    // After one successful file the queue is empty, no tags are pending, tags were written once
    // for the output directory, a single count of 0 was reported, and the source is kept because
    // deleteSource is not set here.
    EXPECT_TRUE(bed.jobs.isEmpty());
    EXPECT_EQ(bed.tags.count(), 0);
    EXPECT_EQ(bed.tagWrites, QStringList{bed.settings.outputDir});
    EXPECT_EQ(bed.counts, QList<int>{0});
    EXPECT_EQ(bed.rereads, 1);
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_FALSE(QFileInfo::exists(bed.startDir + QStringLiteral("codec.exe")));
    EXPECT_EQ(bed.mainWindow.windowTitle(), QStringLiteral("Main caption"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Main caption"));
}

// Each case's bitrate and layer must come through unchanged. PluggerHighestAt32kHz asks for Joint
// Stereo but expects mode 0 (stereo) in the decoded file, while the Mf98Enc joint cases expect 1.
// Bitrate texts below 100 carry two leading blanks.
INSTANTIATE_TEST_SUITE_P(
    Encoders, EncodeEachEncoder,
    ::testing::Values(
        EncoderCase{"Mf98EncLayer3Stereo", 0, "Stereo", "128 Kbit/s", "Layer III", 2, 44100, 2, 3, 128, 0},
        EncoderCase{"Mf98EncLayer2Joint", 0, "Joint Stereo", "192 Kbit/s", "Layer II", 2, 48000, 2, 2, 192,
                    1},
        EncoderCase{"Mf98EncLayer2Mono", 0, "Mono", "  64 Kbit/s", "Layer II", 1, 32000, 1, 2, 64, 3},
        EncoderCase{"Mf98EncDualMonoAt48kHz", 0, "Dual Mono", "256 Kbit/s", "Layer III", 2, 48000, 2, 3, 256,
                    2},
        EncoderCase{"Mf98EncJointAt8kHz", 0, "Joint Stereo", "  64 Kbit/s", "Layer III", 2, 8000, 2, 3, 64,
                    1},
        EncoderCase{"Mf98EncLayer1Stereo", 0, "Stereo", "320 Kbit/s", "Layer I", 2, 44100, 2, 1, 320, 0},
        EncoderCase{"Mf98EncLayer1MonoAt22kHz", 0, "Mono", "128 Kbit/s", "Layer I", 1, 22050, 1, 1, 128, 3},
        EncoderCase{"BladeEncStereo", 1, "Stereo", "160 Kbit/s", "Layer III", 2, 44100, 2, 3, 160, 0},
        EncoderCase{"BladeEncMono", 1, "Mono", "  64 Kbit/s", "Layer III", 1, 22050, 1, 3, 64, 3},
        EncoderCase{"BladeEncStereoAt11kHz", 1, "Stereo", "  32 Kbit/s", "Layer III", 2, 11025, 2, 3, 32, 0},
        EncoderCase{"PluggerStereo", 2, "Stereo", "128 Kbit/s", "Layer III", 2, 44100, 2, 3, 128, 0},
        EncoderCase{"PluggerMono", 2, "Mono", "  96 Kbit/s", "Layer III", 1, 48000, 1, 3, 96, 3},
        EncoderCase{"PluggerStereoAt22kHzKeepsTheRate", 2, "Stereo", "  32 Kbit/s", "Layer III", 2, 22050, 2,
                    3, 32, 0},
        EncoderCase{"PluggerHighestAt32kHz", 2, "Joint Stereo", "320 Kbit/s", "Layer III", 2, 32000, 2, 3,
                    320, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The 30-second second file makes sure Cancel lands while it is still encoding; the 0.5-second
// first file is finished by then.
TEST(EncodeBatch, CancelDuringTheSecondFileKeepsItAndTheRestQueued)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    const QString first = bed.wav(QStringLiteral("in/one.wav"), 0.5);
    const QString second = bed.wav(QStringLiteral("in/two.wav"), 30.0);
    const QString third = bed.wav(QStringLiteral("in/three.wav"), 0.5);
    for (const QString &path : {first, second, third})
        bed.queue(path);
    bed.settings.deleteSource = true;

    CancelDuringRun cancel(2);
    bed.run();

    ASSERT_TRUE(cancel.pressed());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Canceled")});
    // The cancelled file and the one after it stay queued in order, each with a pending tag. Only
    // one.mp3 was written, tags were written once, and counts holds the single report made after
    // the first file, with two files left.
    EXPECT_EQ(bed.jobs.fullPaths(), (QStringList{second, third}));
    ASSERT_EQ(bed.tags.count(), 2);
    EXPECT_EQ(bed.tags.at(0).sourcePath, second);
    EXPECT_EQ(bed.tagWrites, QStringList{bed.settings.outputDir});
    EXPECT_EQ(bed.counts, QList<int>{2});
    EXPECT_EQ(Mp3FilesIn(bed.settings.outputDir), QStringList{QStringLiteral("one.mp3")});
    EXPECT_FALSE(QFileInfo::exists(first)); // done, and deleting sources was asked for
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(third));
    EXPECT_EQ(bed.mainWindow.windowTitle(), QStringLiteral("Main caption"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Main caption"));
}

class CancelEachEncoder : public ::testing::TestWithParam<int> {};

// For each encoder, a mid-file cancel leaves no MP3 behind, keeps the source despite deleteSource,
// keeps the file queued with its tag, writes no tags and leaves no codec.exe.
TEST_P(CancelEachEncoder, RemovesThePartialFileAndKeepsSourceAndQueue)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.codec = EncodeTestBed::Codec(GetParam());
    bed.settings.deleteSource = true;
    const QString source = bed.wav(QStringLiteral("in/long take.wav"), 30.0);
    bed.queue(source);

    CancelDuringRun cancel(1);
    bed.run();

    ASSERT_TRUE(cancel.pressed());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Canceled")});
    EXPECT_TRUE(Mp3FilesIn(bed.settings.outputDir).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(bed.jobs.fullPaths(), QStringList{source});
    EXPECT_EQ(bed.tags.count(), 1);
    EXPECT_TRUE(bed.tagWrites.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bed.startDir + QStringLiteral("codec.exe")));
}

INSTANTIATE_TEST_SUITE_P(Encoders, CancelEachEncoder, ::testing::Values(0, 1, 2), [](const auto &info) {
    return std::string(info.param == 0 ? "Mf98Enc" : info.param == 1 ? "BladeEnc" : "Plugger");
});

TEST(EncodeBatch, CountsTheFilesInTheCaption)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.queue(bed.wav(QStringLiteral("in/one.wav"), 0.3));
    bed.queue(bed.wav(QStringLiteral("in/two.wav"), 0.3));
    QStringList captions;
    QTimer watch;
    // The 1 ms watch records a caption only when it differs from the last one recorded, so each
    // caption the run shows appears once and in order.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString caption = bed.mainWindow.windowTitle();
        if (captions.isEmpty() || captions.last() != caption)
            captions << caption;
    });
    watch.start(1);
    bed.run();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Encoding 1 of 2"), QStringLiteral("Encoding 2 of 2")}));
    // counts gets one value per finished file, the number still queued: 1 after the first file, 0
    // after the second.
    EXPECT_EQ(bed.counts, (QList<int>{1, 0}));
}

TEST(EncodeBatch, ProgressWindowShowsSourceAndTargetOverTheMiddleOfTheMainWindow)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    // A frame at (120, 80) that is 640x480 has its centre near (440, 320); the progress window
    // must be centred over it.
    bed.mainWindow.setGeometry(120, 80, 640, 480);
    bed.mainWindow.show();
    bed.settings.codec = EncodeTestBed::Codec(0);
    bed.settings.mode = QStringLiteral("Joint Stereo");
    bed.settings.layer = QStringLiteral("Layer II");
    bed.settings.priorityIndex = 5;
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.5);
    bed.queue(source);
    QString shownSource, shownTarget, title, commandLine;
    QThread::Priority priority = QThread::InheritPriority;
    QPoint offset(-1000, -1000);
    bool modal = false;
    QTimer watch;
    // Only the first visible progress window is sampled, and once shownSource is set later ticks
    // skip it. The command line, priority, modality, title and position are all read while the
    // window is up.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<EncodeProgressWindow *>(widget);
            if (!form || !form->isVisible() || !shownSource.isEmpty())
                continue;
            shownSource = form->panel().source->text();
            shownTarget = form->panel().target->text();
            title = ApplicationTitle();
            commandLine = form->run()->commandLine().application + QLatin1Char(' ')
                + form->run()->commandLine().command;
            priority = form->run()->priority();
            modal = QApplication::activeModalWidget() == form;
            const QRect main = bed.mainWindow.frameGeometry();
            const QRect own = form->frameGeometry();
            // The offset is the window's top-left minus the top-left it would have if centred over
            // the main frame. For a 300x100 window over a 640x480 frame at (120, 80), that centred
            // top-left is (290, 270), so (0, 0) means exactly centred.
            offset = own.topLeft()
                - QPoint(main.left() + main.width() / 2 - own.width() / 2,
                         main.top() + main.height() / 2 - own.height() / 2);
        }
    });
    watch.start(1);
    bed.run();
    bed.mainWindow.hide();
    EXPECT_EQ(shownSource, source);
    EXPECT_EQ(shownTarget, bed.settings.outputDir + QStringLiteral("a.mp3"));
    EXPECT_EQ(title, QStringLiteral("Encoding"));
    // The window shows the final name; the encoder writes the file of that
    // name in the run's private staging directory beside it.
    const QString staged = commandLine.section(QLatin1Char('"'), 3, 3);
    EXPECT_EQ(QFileInfo(staged).fileName(), QStringLiteral("a.mp3"));
    // The staged file's parent directory is named with StagingDirectory::NamePrefix, and that
    // directory sits directly in the output directory.
    EXPECT_TRUE(QFileInfo(QFileInfo(staged).path()).fileName().startsWith(StagingDirectory::NamePrefix))
        << staged.toStdString();
    EXPECT_EQ(QFileInfo(QFileInfo(staged).path()).path() + QLatin1Char('/'), bed.settings.outputDir);
    // The run copy lies in a private directory of its own in the runtime directory.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/');
    // Everything before "/codec.exe  " is the run copy's directory. It must be a per-run directory
    // under XDG_RUNTIME_DIR and must be gone once the run is over.
    const qsizetype copyEnd = commandLine.indexOf(QStringLiteral("/codec.exe  "));
    ASSERT_GT(copyEnd, 0) << commandLine.toStdString();
    const QString copyDir = commandLine.left(copyEnd);
    EXPECT_TRUE(copyDir.startsWith(runtimeDir + QStringLiteral("tonewright-run-"))) << copyDir.toStdString();
    EXPECT_EQ(commandLine.mid(copyEnd),
              QStringLiteral("/codec.exe  \"") + source + QStringLiteral("\" \"") + staged
                  + QStringLiteral("\" -M1 -B64 -L2"));
    EXPECT_FALSE(QFileInfo::exists(copyDir));
    EXPECT_EQ(priority, QThread::LowestPriority);
    EXPECT_TRUE(modal);
    EXPECT_EQ(offset, QPoint(0, 0));
}

TEST(EncodeBatch, EmptyQueueDoesNothing)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    // Setting a distinct title first makes it visible that an empty batch changes no title, shows
    // no box and triggers no reread.
    SetApplicationTitle(QStringLiteral("Untouched"));
    bed.run();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(bed.rereads, 0);
    EXPECT_EQ(bed.mainWindow.windowTitle(), QStringLiteral("Main caption"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Untouched"));
}

// Setting texts to apply, where a null codec keeps the bed's own, and the box expected before
// "Encoding Canceled".
struct SettingsCase {
    const char *name;
    const char *codec; // nullptr: the Plugger entry
    const char *mode;
    const char *bitrate;
    const char *layer;
    const char *box;
};

void PrintTo(const SettingsCase &c, std::ostream *out)
{
    *out << c.name;
}

class MissingSetting : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(MissingSetting, ShowsItsBoxAndStartsNothing)
{
    const SettingsCase &c = GetParam();
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    if (c.codec)
        bed.settings.codec = QString::fromUtf8(c.codec);
    bed.settings.mode = QString::fromUtf8(c.mode);
    bed.settings.bitrate = QString::fromUtf8(c.bitrate);
    bed.settings.layer = QString::fromUtf8(c.layer);
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.2);
    bed.queue(source);

    bed.run();

    // A missing setting shows its box and then "Encoding Canceled"; the file stays queued with its
    // source, no tags are written and no MP3 appears.
    EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8(c.box), QStringLiteral("Encoding Canceled")}));
    EXPECT_EQ(bed.jobs.count(), 1);
    EXPECT_TRUE(bed.tagWrites.isEmpty());
    EXPECT_TRUE(Mp3FilesIn(bed.settings.outputDir).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(bed.mainWindow.windowTitle(), QStringLiteral("Main caption"));
}

// The box has one line per missing setting, in the order mode, bitrate, layer, each ended by \r,
// followed by another \r and the hint to the Config tab; the codec cases show only "No codec
// selected".
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingSetting,
    ::testing::Values(SettingsCase{"NoCodec", "Choose your codec", "Stereo", "128 Kbit/s", "Layer III",
                                   "No codec selected"},
                      SettingsCase{"CodecOneBlankShort", "Plugger +  (c) Quessany", "Stereo", "128 Kbit/s",
                                   "Layer III", "No codec selected"},
                      SettingsCase{"NoBitrate", nullptr, "Stereo", "Output bitrate", "Layer III",
                                   "No bitrate selected\r\rGo to the Config -tab and change it"},
                      SettingsCase{"NothingChosen", nullptr, "Output mode", "Output bitrate", "MPEG Layer",
                                   "No mode selected\rNo bitrate selected\rNo layer selected\r\r"
                                   "Go to the Config -tab and change it"}),
    [](const auto &info) { return std::string(info.param.name); });

struct MissingProgramCase {
    const char *name;
    int codec;
    const char *program; // below the start directory
    const char *boxTail; // after "File " + the upper-cased start directory
};

void PrintTo(const MissingProgramCase &c, std::ostream *out)
{
    *out << c.name;
}

class MissingProgram : public ::testing::TestWithParam<MissingProgramCase> {};

TEST_P(MissingProgram, NamesTheMissingFileInUpperCase)
{
    const MissingProgramCase &c = GetParam();
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.codec = EncodeTestBed::Codec(c.codec);
    // Removing the chosen encoder's program makes the run report that file before anything is
    // started.
    ASSERT_TRUE(QFile::remove(bed.startDir + QString::fromUtf8(c.program)));
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.2);
    bed.queue(source);

    bed.run();

    // Only ASCII a-z are raised by 32 to A-Z and every other character stays as it is, unlike
    // QString::toUpper, which changes non-ASCII letters as well; e.g. "/tmp/x/" becomes "/TMP/X/".
    QString upperStart = bed.startDir;
    for (QChar &ch : upperStart) {
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 32);
    }
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("File ") + upperStart + QString::fromUtf8(c.boxTail),
                           QStringLiteral("Encoding Canceled")}));
    EXPECT_EQ(bed.jobs.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_FALSE(QFileInfo::exists(bed.startDir + QStringLiteral("codec.exe")));
}

INSTANTIATE_TEST_SUITE_P(Programs, MissingProgram,
                         ::testing::Values(MissingProgramCase{"Mf98Enc", 0, "mp3.dll", "MP3.DLL not found"},
                                           MissingProgramCase{"BladeEnc", 1, "bladeenc/bladeenc.exe",
                                                              "BLADEENC/BLADEENC.EXE not found"},
                                           MissingProgramCase{"Plugger", 2, "encoder/plugger.exe",
                                                              "ENCODER/PLUGGER.EXE not found"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The start directory is only read: a file named like the run copy there is
// neither run nor touched, and the start directory may be write-protected
// (as an installed one is) without Mf98Enc failing.
TEST(EncodeBatch, Mf98EncRunsFromAWriteProtectedStartDirectory)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.codec = EncodeTestBed::Codec(0);
    // If this stale codec.exe were executed it would touch ranMark and exit 3; the run must leave
    // it unexecuted and byte-for-byte unchanged.
    const QString stale = bed.startDir + QStringLiteral("codec.exe");
    const QString ranMark = bed.scratch.path() + QStringLiteral("/stale ran");
    const QByteArray staleBytes = ("#!/bin/sh\ntouch '" + ranMark + "'\nexit 3\n").toUtf8();
    ASSERT_TRUE(fixtures::WriteBytes(stale, staleBytes));
    QFile::setPermissions(stale, QFile::permissions(stale) | QFileDevice::ExeOwner);
    bed.queue(bed.wav(QStringLiteral("in/a.wav"), 0.3));
    {
        // The protection lasts only for this block, so the directory is writable again for the
        // checks; GTEST_SKIP ends the test where a directory cannot be write-protected.
        fixtures::WriteProtectedDirectory protectedStart(bed.startDir);
        if (!protectedStart.active())
            GTEST_SKIP() << "cannot write-protect a directory here";

        bed.run();
    }

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_TRUE(fixtures::DecodeMpeg(bed.settings.outputDir + QStringLiteral("a.mp3")).ok);
    EXPECT_FALSE(QFileInfo::exists(ranMark));
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), staleBytes);
    // Nothing is left of the run copy in the runtime directory.
    EXPECT_TRUE(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

// Without a runtime or cache directory to put the run copy in, nothing runs:
// the file fails with the reason, and stays queued.
TEST(EncodeBatch, Mf98EncRunCopyThatCannotBeMadeRunsNothing)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.codec = EncodeTestBed::Codec(0);
    bed.settings.deleteSource = true;
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.3);
    bed.queue(source);
    // blocker is a regular file, so the cache path below it can never be created, and the runtime
    // path points at a directory the test never creates; that leaves the run copy with no place to
    // go.
    const QString blocker = bed.scratch.path() + QStringLiteral("/a file");
    ASSERT_TRUE(fixtures::WriteBytes(blocker, "x"));
    const fixtures::ScopedEnvironment runtime("XDG_RUNTIME_DIR",
                                              bed.scratch.path() + QStringLiteral("/none"));
    const fixtures::ScopedEnvironment cache("XDG_CACHE_HOME", blocker + QStringLiteral("/cache"));

    bed.run();

    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    // The first box names the source, the encoder's path in the start directory and the start of
    // the reason; only this prefix is compared.
    EXPECT_TRUE(texts.at(0).startsWith(
        QStringLiteral("Error while encoding\r") + source + QStringLiteral(": the encoder ") + bed.startDir
        + QStringLiteral("mp3.dll could not be run (no directory to copy it into: ")))
        << texts.at(0).toStdString();
    EXPECT_EQ(texts.at(1), QStringLiteral("Encoding Canceled"));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(bed.jobs.fullPaths(), QStringList{source});
    EXPECT_FALSE(QFileInfo::exists(bed.settings.outputDir + QStringLiteral("a.mp3")));
}

TEST(EncodeBatch, DeclinedOverwriteKeepsTheSourceAndCountsTheFileAsDone)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.deleteSource = true;
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.3);
    const QString out = bed.settings.outputDir + QStringLiteral("a.mp3");
    ASSERT_TRUE(fixtures::WriteBytes(out, "old"));
    bed.queue(source);
    // The overwrite question that the run asks will be answered No.
    boxes.answerConfirm(false);

    bed.run();

    EXPECT_EQ(boxes.texts(), (QStringList{OverwriteQuestion(out), QStringLiteral("Encoding Done")}));
    EXPECT_TRUE(QFileInfo::exists(source));
    // The existing file is kept and receives the pending tag.
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The kept file is the 3 old bytes followed by a 128-byte tag whose title begins with "a"; the
    // file counts as done, so the queue and pending tags are empty.
    EXPECT_EQ(bytes.size(), 3 + 128);
    EXPECT_TRUE(bytes.startsWith("oldTAGa"));
    EXPECT_TRUE(bed.jobs.isEmpty());
    EXPECT_EQ(bed.tags.count(), 0);
    EXPECT_EQ(bed.tagWrites, QStringList{bed.settings.outputDir});
}

TEST(EncodeBatch, ExistingOutputIsReplacedAfterYesOrWithoutAskingWhenAlwaysOverwrite)
{
    // Each pass uses a fresh prompter and bed. With alwaysOverwrite off one confirm is asked and
    // answered Yes, with it on none is asked, and either way the old 3-byte file is replaced by a
    // decodable MP3.
    for (const bool always : {false, true}) {
        ScriptedPrompter boxes;
        EncodeTestBed bed;
        bed.settings.alwaysOverwrite = always;
        bed.queue(bed.wav(QStringLiteral("in/a.wav"), 0.3));
        const QString out = bed.settings.outputDir + QStringLiteral("a.mp3");
        ASSERT_TRUE(fixtures::WriteBytes(out, "old"));
        boxes.answerConfirm(true);

        bed.run();

        EXPECT_EQ(boxes.texts(Kind::Confirm).size(), always ? 0 : 1);
        EXPECT_EQ(boxes.texts(Kind::Information), QStringList{QStringLiteral("Encoding Done")});
        EXPECT_TRUE(fixtures::DecodeMpeg(out).ok) << always;
    }
}

TEST(EncodeBatch, DeletesTheSourceAfterASuccessfulRunWhenAsked)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.deleteSource = true;
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.3);
    bed.queue(source);
    bed.run();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(fixtures::DecodeMpeg(bed.settings.outputDir + QStringLiteral("a.mp3")).ok);
}

TEST(EncodeBatch, LeaveInSourceDirWritesNextToTheSource)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.leaveInSource = true;
    bed.settings.codec = EncodeTestBed::Codec(1);
    // The path contains spaces, non-ASCII letters and double quotes; the output must still land
    // next to the source, tags must be written in that directory, and nothing must appear in the
    // output directory.
    const QString source = bed.wav(QStringLiteral("my music/Ünï \"q\"/take 1.wav"), 0.3);
    bed.queue(source);
    bed.run();
    const QString directory = QFileInfo(source).path() + QLatin1Char('/');
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_TRUE(fixtures::DecodeMpeg(directory + QStringLiteral("take 1.mp3")).ok);
    EXPECT_EQ(bed.tagWrites, QStringList{directory});
    EXPECT_TRUE(Mp3FilesIn(bed.settings.outputDir).isEmpty());
}

TEST(EncodeBatch, NoPriorityChosenIsReportedAndTheRunGoesOn)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    // With no priority entry chosen, the run reports it in a box and still carries on to "Encoding
    // Done".
    bed.settings.priorityIndex = -1;
    bed.queue(bed.wav(QStringLiteral("in/a.wav"), 0.3));
    bed.run();
    EXPECT_EQ(
        boxes.texts(),
        (QStringList{QStringLiteral("No priority choosen, using Normal"), QStringLiteral("Encoding Done")}));
}

TEST(EncodeBatch, OutputThatWouldReplaceTheSourceIsRefused)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.leaveInSource = true;
    bed.settings.alwaysOverwrite = true;
    bed.settings.deleteSource = true;
    // A WAV file named with the suffix "mp3" is its own output name.
    const QString source = bed.wav(QStringLiteral("in/take.mp3"), 0.3);
    bed.queue(source);
    bed.run();
    // Even with alwaysOverwrite and deleteSource set, the file is refused before encoding, the
    // batch ends as cancelled, and the file stays queued.
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("Error while encoding\r") + source
                               + QStringLiteral(": the output file would replace the source"),
                           QStringLiteral("Encoding Canceled")}));
    EXPECT_TRUE(QFileInfo::exists(source));
    // The size is a 44-byte WAV header plus four bytes per frame for 0.3 s at 44100 Hz, which
    // shows the source was not rewritten.
    EXPECT_EQ(QFileInfo(source).size(), 44 + 4 * qint64(0.3 * 44100));
    EXPECT_EQ(bed.jobs.count(), 1);
}

TEST(EncodeBatch, Mf98EncBitrateThatIsNotANumberEndsTheBatch)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.codec = EncodeTestBed::Codec(0);
    bed.settings.bitrate = QStringLiteral("fast");
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.3);
    bed.queue(source);
    // A bitrate text that is not a number fails the file with a box quoting it, ends the batch,
    // leaves the file queued, creates no codec.exe in the start directory and restores the title.
    bed.run();
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts().at(0),
              QStringLiteral("Error while encoding\r") + source
                  + QStringLiteral(": the bitrate \"fast\" is not a number"));
    EXPECT_EQ(boxes.texts().at(1), QStringLiteral("Encoding Canceled"));
    EXPECT_EQ(bed.jobs.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(bed.startDir + QStringLiteral("codec.exe")));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Main caption"));
}

} // namespace

// An encoder program of the user's own, below $XDG_DATA_HOME/Tonewright/
// under the name it has below the start directory, is run in place of the
// one in the start directory.
struct OwnProgramCase {
    const char *name;
    int codec;
    // The program's path both below the start directory and below the user's data directory.
    const char *relative;
    friend void PrintTo(const OwnProgramCase &c, std::ostream *out) { *out << c.name; }
};

class UserOwnEncoder : public ::testing::TestWithParam<OwnProgramCase> {};

TEST_P(UserOwnEncoder, IsRunInsteadOfTheStartDirectorysOne)
{
    const OwnProgramCase &c = GetParam();
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.codec = EncodeTestBed::Codec(c.codec);
    const QString own = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tonewright/")
        + QString::fromLatin1(c.relative);
    const QString ranMark = bed.scratch.path() + QStringLiteral("/own ran");
    QDir().mkpath(QFileInfo(own).path());
    // The guard removes the whole user program directory when the test ends, even after a failed
    // ASSERT, so later tests find no user program there.
    const auto removeOwn = qScopeGuard([] {
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tonewright")).removeRecursively();
    });
    // The user's program: leaves a mark, then encodes with the stand-in.
    ASSERT_TRUE(fixtures::WriteBytes(own,
                                     ("#!/bin/sh\ntouch '" + ranMark + "'\nexec '" + bed.startDir
                                      + QString::fromLatin1(c.relative) + "' \"$@\"\n")
                                         .toUtf8()));
    // The owner execute bit lets the script run as a program.
    QFile::setPermissions(own, QFile::permissions(own) | QFileDevice::ExeOwner);
    bed.queue(bed.wav(QStringLiteral("in/a.wav"), 0.3));

    bed.run();

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
    // ranMark proves that the user's program was the one run, and the decodable output shows that
    // its exec passed the arguments on to the start directory's program.
    EXPECT_TRUE(QFileInfo::exists(ranMark));
    EXPECT_TRUE(fixtures::DecodeMpeg(bed.settings.outputDir + QStringLiteral("a.mp3")).ok);
}

INSTANTIATE_TEST_SUITE_P(Programs, UserOwnEncoder,
                         ::testing::Values(OwnProgramCase{"Mf98Enc", 0, "mp3.dll"},
                                           OwnProgramCase{"BladeEnc", 1, "bladeenc/bladeenc.exe"},
                                           OwnProgramCase{"Plugger", 2, "encoder/plugger.exe"}),
                         [](const auto &info) { return std::string(info.param.name); });
