// The decode page's start button works the decode queue off through the
// decoding window and its engine.
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "BoxTexts.h"
#include "DamagedSourceCases.h"
#include "MainWindowFixture.h"
#include "Mp3Fixtures.h"
#include "NamedPipe.h"
#include "ScopedEnvironment.h"

#include "app/ConfigurePage.h"
#include "decode/DecodeProgressWindow.h"
#include "queues/DirectoryList.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "ui/core/ApplicationTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <sndfile.h>

#include <optional>

namespace {

// libsndfile's view of a WAV file; frames -1 when it cannot be read.
SF_INFO WavInfo(const QString &path)
{
    // Zero-initialised so the fields a failed open leaves alone are zero. Frames is set to -1 on
    // failure so a missing or unreadable output never matches a positive frame count, and stays
    // apart from a readable file that holds no frames.
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        info.frames = -1;
    else
        sf_close(file);
    // The handle is closed before returning, so only the header fields read at open time are
    // passed back.
    return info;
}

qint64 WavFrames(const QString &path)
{
    return WavInfo(path).frames;
}

// Adds a decoding window and an output directory to MainWindowTest. `captions` collects every
// distinct window title seen while a batch runs.
class MainDecodeTest : public MainWindowTest {
protected:
    // The progress window is destroyed before the base class's tear-down runs.
    void TearDown() override
    {
        decForm.reset();
        MainWindowTest::TearDown();
    }

    // Starts the main window, attaches a fresh decoding window, and sets the Configure page to a
    // scratch "out" directory with WAV output, so every test using this helper writes into
    // outputDir. The trailing slash lets tests build output paths by concatenation, e.g. outputDir
    // + "song.wav".
    MainWindow &startWithDecoder()
    {
        MainWindow &form = start();
        decForm = std::make_unique<DecodeProgressWindow>(&form);
        form.setDecForm(decForm.get());
        outputDir = scratch.filePath(QStringLiteral("out")) + QLatin1Char('/');
        QDir().mkpath(outputDir);
        form.configure->decout->setText(outputDir);
        form.configure->DecOpF->setCurrentIndex(form.configure->DecOpF->findText(QStringLiteral("wav")));
        return form;
    }

    // Writes a generated MP3 of the given length under the scratch directory, creating parent
    // folders first. A failed write is a non-fatal expectation, so the path is returned either
    // way.
    QString mp3(const QString &relative, double seconds = 0.5)
    {
        const QString path = scratch.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(fixtures::WriteMp3(path, seconds));
        return path;
    }

    void queue(MainWindow &form, const QStringList &paths)
    {
        // ASSERT_TRUE in a void helper returns only from this helper; the calling test keeps
        // running after a refused file. The display name given is the bare file name.
        for (const QString &path : paths)
            ASSERT_TRUE(form.addFile(MainWindow::Queue::Decode, path, QFileInfo(path).fileName()));
    }

    // Runs the batch while `watch` looks at the window every millisecond.
    void runBatch(MainWindow &form, std::function<void()> watch = {})
    {
        // Cleared so texts() holds only the boxes shown by this batch; captions is not cleared
        // here.
        boxes.clear();
        // The tests read results right after runBatch, so the click runs the whole batch before
        // returning; the timer can only fire through event processing done inside the batch.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // A title is recorded only when it differs from the last one, so captions lists each
            // change once, e.g. "Decoding 1 of 3", "Decoding 2 of 3", "Decoding 3 of 3", then the
            // restored caption.
            if (captions.isEmpty() || captions.last() != form.windowTitle())
                captions << form.windowTitle();
            if (watch)
                watch();
        });
        timer.start(1);
        form.decPage->startButton->click();
        // Stops polling so the watch, which captures the test's locals by reference, is not called
        // again.
        timer.stop();
    }

    // Owned here and handed to the form as a plain pointer through setDecForm.
    std::unique_ptr<DecodeProgressWindow> decForm;
    // Always ends with '/' so file names can be appended directly.
    QString outputDir;
    QStringList captions;
};

TEST_F(MainDecodeTest, DecodesEveryFileCountsThemAndRestoresTheCaption)
{
    const QStringList sources = {mp3(QStringLiteral("music/one.mp3")), mp3(QStringLiteral("music/two.mp3")),
                                 mp3(QStringLiteral("music/three.mp3"))};
    MainWindow &form = startWithDecoder();
    // The source folder is shown in the decode page's directory list during the batch; the sources
    // must still exist afterwards.
    ASSERT_TRUE(form.decPage->dirList->setDirectory(scratch.filePath(QStringLiteral("music"))));
    queue(form, sources);
    const QString caption = form.windowTitle();
    // Becomes true only if a second start while a batch runs leaves entries in the queue instead
    // of working them off.
    bool refusedSecondBatch = false;

    runBatch(form, [&] {
        if (form.batchRunning() && !refusedSecondBatch) {
            form.onDecodeStart(); // no second batch while one runs
            // Once true, the check stops; while false, every poll during the batch tries again.
            refusedSecondBatch = form.decodeQueue.count() > 0;
        }
    });

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Decoding Done")});
    EXPECT_TRUE(refusedSecondBatch);
    // Each "n of 3" title must have shown up at some poll; on failure all seen titles print joined
    // by '|'.
    for (const char *expected : {"Decoding 1 of 3", "Decoding 2 of 3", "Decoding 3 of 3"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(expected))) << captions.join('|').toStdString();
    EXPECT_EQ(form.windowTitle(), caption);
    // The restored title is the plain application title, not a leftover "Decoding" caption.
    EXPECT_EQ(ApplicationTitle(), caption);
    EXPECT_TRUE(form.decodeQueue.isEmpty());
    EXPECT_EQ(form.decPage->counter->text(), QStringLiteral("0"));
    for (const QString &source : sources) {
        // The output takes the source's complete base name plus ".wav", e.g. music/one.mp3 becomes
        // outputDir + "one.wav".
        const QString out = outputDir + QFileInfo(source).completeBaseName() + QStringLiteral(".wav");
        // The frame count must equal that of the fixtures' reference MPEG decode of the same
        // source.
        EXPECT_EQ(WavFrames(out), fixtures::DecodeMpeg(source).frames) << out.toStdString();
        EXPECT_TRUE(QFileInfo::exists(source));
    }
}

TEST_F(MainDecodeTest, CancelDuringTheSecondFileKeepsItAndTheRestQueued)
{
    // The second source is built from this 2-second piece with a count of 300; the test relies on
    // its decode taking long enough for the watch to press Cancel partway through.
    const QString piece = mp3(QStringLiteral("piece.mp3"), 2.0);
    const QString longOne = scratch.filePath(QStringLiteral("music/two.mp3"));
    QDir().mkpath(scratch.filePath(QStringLiteral("music")));
    ASSERT_TRUE(fixtures::WriteRepeatedMp3(longOne, piece, 300));
    const QStringList sources = {mp3(QStringLiteral("music/one.mp3")), longOne,
                                 mp3(QStringLiteral("music/three.mp3"))};
    MainWindow &form = startWithDecoder();
    queue(form, sources);

    runBatch(form, [&] {
        // Cancel is pressed only once the second file is shown, the window is up and the bar has
        // moved past zero, so decoding of that file is under way.
        if (form.windowTitle() == QStringLiteral("Decoding 2 of 3") && decForm->isVisible()
            && decForm->panel().bar->value() > 0)
            decForm->panel().cancel->click();
    });

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Decoding Canceled")});
    // mid(1) is the second and third sources: the first was taken off the queue when it finished;
    // the cancelled and the unstarted files stay.
    EXPECT_EQ(form.decodeQueue.fullPaths(), sources.mid(1));
    // The page counter matches the two entries left.
    EXPECT_EQ(form.decPage->counter->text(), QStringLiteral("2"));
    EXPECT_FALSE(QFileInfo::exists(outputDir + QStringLiteral("three.wav")));
    // The cancelled file's partial output stays, readable.
    EXPECT_GT(WavFrames(outputDir + QStringLiteral("two.wav")), 0);
}

TEST_F(MainDecodeTest, AFileThatCannotBeDecodedEndsTheBatchWithItStillQueued)
{
    const QString good = mp3(QStringLiteral("good.mp3"));
    const QString bad = scratch.filePath(QStringLiteral("noise.mp3"));
    // An empty file stands in the queue as the undecodable source.
    fixtures::WriteBytes(bad, QByteArray());
    MainWindow &form = startWithDecoder();
    queue(form, {good, bad});
    const QString caption = form.windowTitle();

    runBatch(form);

    // Exactly two boxes: the error for the bad file, then the cancel notice that ends the batch.
    ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join('|').toStdString();
    // Only the prefix is checked; the reason after ": " is not fixed by this test.
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("Error while decoding\r") + bad
                                               + QStringLiteral(": ")));
    EXPECT_EQ(boxes.texts().at(1), QStringLiteral("Decoding Canceled"));
    // The good file was decoded and removed; only the failed one remains.
    EXPECT_EQ(form.decodeQueue.fullPaths(), QStringList{bad});
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_FALSE(decForm->isVisible());
}

// A named pipe put where a queued file was is refused with a box naming it;
// the window never waits on it, and a Cancel pressed meanwhile is answered.
TEST_F(MainDecodeTest, AQueuedFileReplacedByANamedPipeIsRefusedAndTheWindowStaysResponsive)
{
    const QString good = mp3(QStringLiteral("good.mp3"));
    const QString replaced = mp3(QStringLiteral("replaced.mp3"));
    MainWindow &form = startWithDecoder();
    queue(form, {good, replaced});
    // The regular file is swapped for a pipe after queuing, so the queue accepted it as a normal
    // file.
    ASSERT_TRUE(QFile::remove(replaced));
    const fixtures::NamedPipe pipe(replaced);
    ASSERT_TRUE(pipe.made());

    runBatch(form, [&] {
        // Cancel is pressed during the second file, so if the decoder blocked on the pipe, the
        // test would show whether the click is still handled.
        if (form.windowTitle() == QStringLiteral("Decoding 2 of 2") && decForm->isVisible())
            decForm->panel().cancel->click();
    });

    EXPECT_EQ(boxes.texts(),
              QStringList({QStringLiteral("Error while decoding\r") + replaced
                               + QStringLiteral(": it is a named pipe, not a regular file"),
                           QStringLiteral("Decoding Canceled")}));
    EXPECT_EQ(form.decodeQueue.fullPaths(), QStringList{replaced});
    // The first file is decoded in full before the pipe is met.
    EXPECT_EQ(WavFrames(outputDir + QStringLiteral("good.wav")), fixtures::DecodeMpeg(good).frames);
    EXPECT_FALSE(QFileInfo::exists(outputDir + QStringLiteral("replaced.wav")));
    EXPECT_FALSE(decForm->isVisible());
    EXPECT_FALSE(pipe.rescued()) << "the decoder waited for a writer";
}

TEST_F(MainDecodeTest, OutputsAreNamedByTheFormatInPlaceOfTheSourcesSuffix)
{
    // The three suffixes cover a long one, a short one and a name holding an extra dot.
    const QString mpeg = mp3(QStringLiteral("x.mpeg"));
    const QString shortExt = mp3(QStringLiteral("y.mp"));
    const QString dotted = mp3(QStringLiteral("z.1.mpga"));
    MainWindow &form = startWithDecoder();
    // Raw format replaces the WAV choice made by startWithDecoder.
    form.configure->DecOpF->setCurrentIndex(form.configure->DecOpF->findText(QStringLiteral("raw")));
    // Index -1 leaves the priority box with no selection; the batch must still finish.
    form.configure->DecPrio->setCurrentIndex(-1);
    queue(form, {mpeg, shortExt, dotted});

    runBatch(form);

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Decoding Done")});
    const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(mpeg);
    // Raw output has no header: its size is two bytes per sample for each channel of each frame.
    EXPECT_EQ(QFileInfo(outputDir + QStringLiteral("x.raw")).size(), audio.frames * audio.channels * 2);
    // Only the last suffix is replaced, so z.1.mpga becomes z.1.raw, not z.raw.
    EXPECT_EQ(QDir(outputDir).entryList(QDir::Files),
              (QStringList{QStringLiteral("x.raw"), QStringLiteral("y.raw"), QStringLiteral("z.1.raw")}));
}

TEST_F(MainDecodeTest, ASecondOutputOfTheSameNameInOneBatchIsAskedAboutEvenWhenAlwaysOverwriting)
{
    // Both sources map to outputDir + "song.wav"; their different lengths let the frame count tell
    // which one was kept.
    const QString first = mp3(QStringLiteral("a/song.mp3"), 0.5);
    const QString second = mp3(QStringLiteral("b/song.mp3"), 1.0);
    MainWindow &form = startWithDecoder();
    form.configure->DecAOW->setChecked(true);
    // A file from before the batch is overwritten silently under "Always overwrite"; only the
    // clash with an output of this batch raises the question.
    fixtures::WriteBytes(outputDir + QStringLiteral("song.wav"), "from an earlier run");
    queue(form, {first, second});

    runBatch(form); // the question is answered No

    const QString out = outputDir + QStringLiteral("song.wav");
    EXPECT_EQ(boxes.texts(), (QStringList{OverwriteQuestion(out), QStringLiteral("Decoding Done")}));
    // The first source's output survives the No, and both sources still leave the queue.
    EXPECT_EQ(WavFrames(out), fixtures::DecodeMpeg(first).frames);
    EXPECT_TRUE(form.decodeQueue.isEmpty());
}

// With "Always overwrite", an earlier output stays byte for byte under its
// name unless the new file is whole: a queued source that has gone, one that
// holds no MPEG audio and a Cancel all leave it as it was.
enum class Spoil { Vanished, NotMpeg, Cancel };

// One way a replacing decode can go wrong, run with a given expectation for the first box.
struct SpoilCase {
    const char *name;
    Spoil spoil;
    // "%S" is swapped for the source path before comparing.
    const char *box; // the first box's start ("%S" the source)
};

// Makes googletest print a case by its name in test output.
void PrintTo(const SpoilCase &c, std::ostream *out)
{
    *out << c.name;
}

class EarlierOutputTest : public MainDecodeTest, public ::testing::WithParamInterface<SpoilCase> {};

TEST_P(EarlierOutputTest, StaysUnlessTheNewOneIsWhole)
{
    const SpoilCase &c = GetParam();
    QString source = scratch.filePath(QStringLiteral("music/song.mp3"));
    // Only the cancel case needs a source long enough to be stopped mid-decode; the others use a
    // short MP3.
    if (c.spoil == Spoil::Cancel) {
        const QString piece = mp3(QStringLiteral("piece.mp3"), 2.0);
        QDir().mkpath(scratch.filePath(QStringLiteral("music")));
        ASSERT_TRUE(fixtures::WriteRepeatedMp3(source, piece, 300));
    } else {
        source = mp3(QStringLiteral("music/song.mp3"));
    }
    MainWindow &form = startWithDecoder();
    form.configure->DecAOW->setChecked(true);
    const QString out = outputDir + QStringLiteral("song.wav");
    // The earlier output is captured byte for byte before the batch, to compare after it.
    ASSERT_TRUE(fixtures::WriteWavSeconds(out, 0.3));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    queue(form, {source});
    // The source is spoiled after queuing, so queuing saw a valid MP3.
    if (c.spoil == Spoil::Vanished) {
        ASSERT_TRUE(QFile::remove(source));
    } else if (c.spoil == Spoil::NotMpeg) {
        // 500 copies of a 12-byte text line give 6000 bytes with no MPEG audio.
        ASSERT_TRUE(fixtures::WriteBytes(source, QByteArray("not a sound\n").repeated(500)));
    }

    runBatch(form, [&] {
        if (c.spoil == Spoil::Cancel && decForm->isVisible() && decForm->panel().bar->value() > 0)
            decForm->panel().cancel->click();
    });

    const QStringList texts = boxes.texts();
    ASSERT_FALSE(texts.isEmpty());
    // In the cancel case the first box is itself "Decoding Canceled", so first and last are the
    // same box.
    EXPECT_TRUE(texts.first().startsWith(QString::fromUtf8(c.box).replace(QStringLiteral("%S"), source)))
        << texts.join('|').toStdString();
    EXPECT_EQ(texts.last(), QStringLiteral("Decoding Canceled"));
    EXPECT_EQ(form.decodeQueue.fullPaths(), QStringList{source});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Hidden entries are listed too, so any leftover file beside the earlier output fails the
    // test.
    EXPECT_EQ(QDir(outputDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("song.wav")});
}

// The last argument names each instance after its case, e.g.
// Cases/EarlierOutputTest.StaysUnlessTheNewOneIsWhole/Cancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlierOutputTest,
    ::testing::Values(SpoilCase{"VanishedSource", Spoil::Vanished, "Error while decoding\r%S: "},
                      SpoilCase{"NoMpegAudio", Spoil::NotMpeg, "Error while decoding\r%S: "},
                      SpoilCase{"Cancel", Spoil::Cancel, "Decoding Canceled"}),
    [](const auto &info) { return std::string(info.param.name); });

// A WAV file queued on the encode page is a source: an output that would
// replace it is asked about even with "Always overwrite", and No keeps it.
TEST_F(MainDecodeTest, AFileQueuedAsASourceIsAskedAboutEvenWhenAlwaysOverwriting)
{
    const QString source = mp3(QStringLiteral("a/song.mp3"), 0.5);
    MainWindow &form = startWithDecoder();
    form.configure->DecAOW->setChecked(true);
    const QString out = outputDir + QStringLiteral("song.wav");
    ASSERT_TRUE(fixtures::WriteWavSeconds(out, 0.2));
    QFile queued(out);
    ASSERT_TRUE(queued.open(QIODevice::ReadOnly));
    const QByteArray queuedBytes = queued.readAll();
    queued.close();
    // The would-be output file is queued on the encode page before the decode source is queued.
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, out, QStringLiteral("song.wav")));
    queue(form, {source});

    runBatch(form); // the question is answered No

    EXPECT_EQ(boxes.texts(), (QStringList{OverwriteQuestion(out), QStringLiteral("Decoding Done")}));
    ASSERT_TRUE(queued.open(QIODevice::ReadOnly));
    EXPECT_EQ(queued.readAll(), queuedBytes);
    EXPECT_TRUE(form.decodeQueue.isEmpty());
    // The encode queue entry is untouched by the decode batch.
    EXPECT_EQ(form.encodeQueue.fullPaths(), QStringList{out});
}


// Damaged and joined sources in the batch: damage is asked about before the
// file is decoded (No ends the batch as Cancel does, with nothing written),
// a sample rate that changes fails the file with the place of the change, and
// mono and stereo parts give one stereo file.
class MainDecodeSources : public MainDecodeTest, public ::testing::WithParamInterface<DamagedSourceCase> {};

TEST_P(MainDecodeSources, DamageIsAskedAboutAndFormatsNeverMix)
{
    const DamagedSourceCase &param = GetParam();
    const QString source = scratch.filePath(QStringLiteral("music/song.mp3"));
    QDir().mkpath(QFileInfo(source).path());
    // The bytes are kept to prove afterwards that the source file was never altered.
    const QByteArray sourceBytes = param.make();
    ASSERT_TRUE(fixtures::WriteBytes(source, sourceBytes));
    MainWindow &form = startWithDecoder();
    queue(form, {source});
    // Set only for cases that raise a confirm box; it picks that box's answer.
    if (param.answer)
        boxes.answerConfirm(*param.answer);

    runBatch(form);

    EXPECT_EQ(boxes.texts(), ExpectedBoxes(param, source));
    QFile kept(source);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), sourceBytes);
    const QString out = outputDir + QStringLiteral("song.wav");
    // Zero seconds marks the cases that must write nothing: the source stays queued and the output
    // folder holds no file, hidden ones included.
    if (param.seconds == 0) {
        EXPECT_EQ(form.decodeQueue.fullPaths(), QStringList{source});
        EXPECT_TRUE(QDir(outputDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
        return;
    }
    EXPECT_TRUE(form.decodeQueue.isEmpty());
    const SF_INFO written = WavInfo(out);
    EXPECT_EQ(written.channels, 2);
    EXPECT_EQ(written.samplerate, 44100);
    // Length is frames over 44100, within 0.15 seconds of the expected length.
    EXPECT_NEAR(double(written.frames) / 44100.0, param.seconds, 0.15);
}

// Each case gives a name, the maker of the source bytes, an optional answer to the confirm box,
// the expected box texts and the expected length in seconds, 0 meaning no output.
INSTANTIATE_TEST_SUITE_P(Sources, MainDecodeSources,
                         ::testing::Values(DamagedSourceCase{"DamageAnsweredYes", ZerosInTheMiddle, true,
                                                             kDamageQuestion, "Decoding Done", 9.5},
                                           DamagedSourceCase{"DamageAnsweredNo", ZerosInTheMiddle, false,
                                                             kDamageQuestion, "Decoding Canceled", 0},
                                           DamagedSourceCase{"RateChanges", fixtures::JoinedRatesMp3,
                                                             std::nullopt, kRateChange, "Decoding Canceled",
                                                             0},
                                           DamagedSourceCase{"ChannelsChange", fixtures::JoinedChannelsMp3,
                                                             std::nullopt, "", "Decoding Done", 2.0}),
                         [](const auto &info) { return std::string(info.param.name); });

// With no settings file, nothing chosen on the Configure page: the decoder's
// priority and output format of a first run decode the queue into WAV files
// in the home directory.
TEST_F(MainDecodeTest, AFirstRunDecodesAQueuedMp3IntoAWav)
{
    const QString home = scratch.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    // HOME points at a scratch folder, so the first-run output location falls inside the test's
    // directory.
    const fixtures::ScopedEnvironment homeDirectory("HOME", home);
    const QString source = mp3(QStringLiteral("music/song.mp3"));
    // No settings file exists, so the window starts with first-run defaults.
    ASSERT_FALSE(QFileInfo::exists(settingsPath()));
    // start() is used in place of startWithDecoder so no output folder or format is set on the
    // Configure page.
    MainWindow &form = start();
    decForm = std::make_unique<DecodeProgressWindow>(&form);
    form.setDecForm(decForm.get());
    // A first run opens on the Configure page.
    ASSERT_EQ(form.MainBoard->currentIndex(), int(MainWindow::ConfigurePageIndex));
    queue(form, {source});

    runBatch(form);

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Decoding Done")});
    EXPECT_TRUE(form.decodeQueue.isEmpty());
    // The output lands directly in the home folder, named after the source.
    EXPECT_EQ(WavFrames(home + QStringLiteral("/song.wav")), fixtures::DecodeMpeg(source).frames);
}

TEST_F(MainDecodeTest, EmptyQueueDoesNothing)
{
    // Nothing is queued, so the click must show no box and leave the title as it was.
    MainWindow &form = startWithDecoder();
    const QString caption = form.windowTitle();
    runBatch(form);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(form.windowTitle(), caption);
}

} // namespace
