// The decoding window's per-file operation on the real engine: the overwrite
// question, the modal wait that ends on the end of the input, Cancel or a
// failure, and the clean-up after each.
#include "DecodeInWindow.h"
#include "decode/DecodeProgressWindow.h"
#include "decode/core/DecodeRun.h"

#include "AudioFixtures.h"
#include "BoxTexts.h"
#include "FileAccess.h"
#include "Mp3Fixtures.h"
#include "NamedPipe.h"
#include "PrivateVolume.h"
#include "ScriptedPrompter.h"

#include "files/core/PartialName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Frames and format of a WAV file as libsndfile reads it; frames -1 when it
// cannot be read.
struct WavInfo {
    qint64 frames = -1;
    int channels = 0;
    int rate = 0;
};

WavInfo ReadWavInfo(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    sf_close(file);
    return {info.frames, info.channels, info.samplerate};
}

class DecodeFileTest : public ::testing::Test {
public: // the tables' cases prepare through it
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        source = scratch.filePath(QStringLiteral("song one.mp3"));
        ASSERT_TRUE(fixtures::WriteMp3(source, 2.0));
        form = std::make_unique<DecodeProgressWindow>(&mainWindow);
        ASSERT_NE(form->previewEngine(), nullptr);
    }

    QString out(const QString &name = QStringLiteral("song one.wav")) const { return scratch.filePath(name); }

    RunResult decode(const QString &in, const QString &target, const QString &format = QStringLiteral("wav"),
                     bool alwaysOverwrite = false, int priority = 2)
    {
        return fixtures::DecodeInWindow(*form, in, target, format, priority, alwaysOverwrite);
    }

    static int ownNice() { return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))); }

    // A decoding thread's nice value against the test's own: that of the
    // decode shown, else of the previews' engine.
    int engineNiceAboveOwn() const
    {
        const DecodeEngine *engine =
            form->run() && form->run()->engine() ? form->run()->engine() : form->previewEngine();
        return ::getpriority(PRIO_PROCESS, id_t(engine->decodingThreadId())) - ownNice();
    }

    // A source long enough that a decode is still running when the test acts.
    QString longSource()
    {
        const QString path = scratch.filePath(QStringLiteral("long.mp3"));
        EXPECT_TRUE(fixtures::WriteRepeatedMp3(path, source, 300));
        return path;
    }

    // Runs `act` on the first progress of the next decode.
    void onFirstPosition(std::function<void()> act)
    {
        auto done = std::make_shared<bool>(false);
        QObject::connect(
            form.get(), &DecodeProgressWindow::runStarting, form.get(), [this, done, act](DecodeRun *run) {
                QObject::connect(run, &FileRun::progressed, form.get(), [done, act](qint64 offset, qint64) {
                    if (*done || offset == 0)
                        return;
                    *done = true;
                    act();
                });
            });
    }

    ScriptedPrompter boxes;
    QTemporaryDir scratch;
    QWidget mainWindow;
    QString source;
    std::unique_ptr<DecodeProgressWindow> form;
};

TEST_F(DecodeFileTest, DecodesToTheEndAndLeavesTheEngineIdle)
{
    const RunResult result = decode(source, out());
    EXPECT_EQ(result.outcome, RunOutcome::Done);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    const fixtures::DecodedAudio expected = fixtures::DecodeMpeg(source);
    const WavInfo written = ReadWavInfo(out());
    EXPECT_EQ(written.frames, expected.frames);
    EXPECT_EQ(written.channels, expected.channels);
    EXPECT_EQ(written.rate, expected.sampleRate);
    EXPECT_EQ(form->panel().bar->value(), 0);
    EXPECT_FALSE(form->decodeActive);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->panel().source->text(), source);
    EXPECT_EQ(form->panel().target->text(), out());

    // The engine holds nothing of this decode: the next one starts afresh.
    const QString raw = out(QStringLiteral("song one.raw"));
    EXPECT_EQ(decode(source, raw, QStringLiteral("raw")).outcome, RunOutcome::Done);
    EXPECT_EQ(QFileInfo(raw).size(), expected.frames * expected.channels * 2);
}

TEST_F(DecodeFileTest, ExistingOutputAnsweredNoIsKeptAndNothingRuns)
{
    fixtures::WriteBytes(out(), "keep me");
    boxes.answerConfirm(false);
    const RunResult result = decode(source, out());
    EXPECT_EQ(result.outcome, RunOutcome::KeptExisting);
    EXPECT_TRUE(result.goOn());
    EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Confirm), QStringList{OverwriteQuestion(out())});
    EXPECT_EQ(Contents(out()), "keep me");
    EXPECT_TRUE(form->panel().source->text().isEmpty()); // the window was never filled or shown
}

TEST_F(DecodeFileTest, ExistingOutputIsReplacedOnYesOrWithoutQuestionWhenAlwaysOverwriting)
{
    for (const bool always : {false, true}) {
        boxes.clear();
        fixtures::WriteBytes(out(), "old");
        if (!always)
            boxes.answerConfirm(true);
        EXPECT_EQ(decode(source, out(), QStringLiteral("wav"), always).outcome, RunOutcome::Done);
        EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Confirm).size(), always ? 0 : 1);
        EXPECT_GT(ReadWavInfo(out()).frames, 0) << "always overwrite: " << always;
    }
}

struct CancelCase {
    const char *name;
    std::function<void(DecodeProgressWindow &)> act;
};

class DecodeCancelTest : public DecodeFileTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(DecodeCancelTest, EndsTheWaitMidFileAndLeavesAValidShorterFile)
{
    const QString input = longSource();
    const fixtures::DecodedAudio whole = fixtures::DecodeMpeg(input);
    int niceWhileDecoding = 0;
    onFirstPosition([&] {
        niceWhileDecoding = engineNiceAboveOwn();
        GetParam().act(*form);
    });
    const RunResult result = decode(input, out(), QStringLiteral("wav"), false, 0);
    EXPECT_EQ(result.outcome, RunOutcome::Cancelled);
    // The lowest priority while it ran: ten steps down, as far as the
    // system's lowest (19) leaves room from where the test runs.
    EXPECT_EQ(niceWhileDecoding, std::min(10, 19 - ownNice()));
    EXPECT_EQ(form->run(), nullptr);
    EXPECT_EQ(engineNiceAboveOwn(), 0); // the previews' engine was never lowered
    EXPECT_TRUE(boxes.texts().isEmpty());
    const WavInfo partial = ReadWavInfo(out());
    EXPECT_GE(partial.frames, 0); // a WAV whose header tells its real length
    EXPECT_LT(partial.frames, whole.frames);
    EXPECT_EQ(QFileInfo(out()).size(), 44 + partial.frames * partial.channels * 2);
    EXPECT_EQ(Contents(input).size(), QFileInfo(input).size());

    // The engine is idle again: a new decode runs to its end.
    EXPECT_EQ(decode(source, out(QStringLiteral("after.wav"))).outcome, RunOutcome::Done);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DecodeCancelTest,
    ::testing::Values(
        CancelCase{"CancelButton", [](DecodeProgressWindow &form) { form.panel().cancel->click(); }},
        CancelCase{"Escape", [](DecodeProgressWindow &form) { QTest::keyClick(&form, Qt::Key_Escape); }}),
    [](const auto &info) { return std::string(info.param.name); });

// An earlier output, replaced without a question, stays byte for byte under
// its name unless the new file is whole: a source that is gone or holds no
// MPEG audio, a full disk and a Cancel each leave it as it was, and no part
// file behind.
struct KeptOutputCase {
    const char *name;
    RunOutcome outcome;
    // Gives the source to decode; may change where the output goes.
    std::function<QString(DecodeFileTest &, QString &target)> prepare;
};

void PrintTo(const KeptOutputCase &c, std::ostream *out)
{
    *out << c.name;
}

class KeptOutputTest : public DecodeFileTest, public ::testing::WithParamInterface<KeptOutputCase> {
public:
    std::optional<fixtures::PrivateVolume> volume;
};

struct KeptOutputCases {
    static QString Vanished(DecodeFileTest &test, QString &)
    {
        const QString path = test.scratch.filePath(QStringLiteral("gone.mp3"));
        EXPECT_TRUE(fixtures::WriteMp3(path, 1.0));
        EXPECT_TRUE(QFile::remove(path)); // queued, then taken away
        return path;
    }
    static QString NotMpeg(DecodeFileTest &test, QString &)
    {
        const QString path = test.scratch.filePath(QStringLiteral("text.mp3"));
        EXPECT_TRUE(fixtures::WriteBytes(path, QByteArray("not a sound\n").repeated(500)));
        return path;
    }
    static QString FullDisk(DecodeFileTest &test, QString &target)
    {
        const QString input = test.longSource();
        const QString small = test.scratch.filePath(QStringLiteral("small"));
        EXPECT_TRUE(QDir().mkpath(small));
        auto &self = static_cast<KeptOutputTest &>(test);
        self.volume.emplace(small);
        EXPECT_TRUE(self.volume->mounted()) << self.volume->error().toStdString();
        // The engine's thread must be one that sees the volume.
        test.form = std::make_unique<DecodeProgressWindow>(&test.mainWindow);
        target = small + QStringLiteral("/long.wav");
        return input;
    }
    static QString Cancelled(DecodeFileTest &test, QString &)
    {
        test.onFirstPosition([&test] { test.form->panel().cancel->click(); });
        return test.longSource();
    }
};

TEST_P(KeptOutputTest, AnEarlierOutputStaysUnlessTheNewOneIsWhole)
{
    QString target = out();
    const QString input = GetParam().prepare(*this, target);
    const QByteArray earlier = QByteArray("RIFF an earlier output ").repeated(100);
    ASSERT_TRUE(fixtures::WriteBytes(target, earlier));

    const RunResult result = decode(input, target, QStringLiteral("wav"), true);

    EXPECT_EQ(result.outcome, GetParam().outcome) << result.reason.toStdString();
    EXPECT_EQ(Contents(target), earlier);
    EXPECT_FALSE(QFileInfo::exists(PartialNameFor(target)));
    EXPECT_TRUE(boxes.texts(ScriptedPrompter::Kind::Confirm).isEmpty());
    volume.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptOutputTest,
    ::testing::Values(KeptOutputCase{"VanishedSource", RunOutcome::Failed, KeptOutputCases::Vanished},
                      KeptOutputCase{"NoMpegAudio", RunOutcome::Failed, KeptOutputCases::NotMpeg},
                      KeptOutputCase{"FullDisk", RunOutcome::Failed, KeptOutputCases::FullDisk},
                      KeptOutputCase{"Cancel", RunOutcome::Cancelled, KeptOutputCases::Cancelled}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DecodeFileTest, TheFrameCannotEndTheWaitMidFile)
{
    const QString input = longSource();
    onFirstPosition([this] { form->close(); });
    EXPECT_EQ(decode(input, out()).outcome, RunOutcome::Done);
    EXPECT_EQ(ReadWavInfo(out()).frames, fixtures::DecodeMpeg(input).frames);
}

TEST_F(DecodeFileTest, PositionsBeyondTheBarsRangeAreScaled)
{
    form->showProgress(3'000'000'000, 4'000'000'000);
    EXPECT_LE(form->panel().bar->maximum(), std::numeric_limits<int>::max());
    EXPECT_NEAR(double(form->panel().bar->value()) / form->panel().bar->maximum(), 0.75, 1e-6);
    form->showProgress(5, 10);
    EXPECT_EQ(form->panel().bar->maximum(), 10);
    EXPECT_EQ(form->panel().bar->value(), 5);
}

// Every file that cannot be decoded ends with one box that names it and the
// reason; nothing of ours is left behind and the source is untouched.
struct FailureCase {
    const char *name;
    // Prepares the source and the target; returns the reason's start.
    std::function<QString(const QTemporaryDir &, QString &in, QString &target, QString &format)> prepare;
};

class DecodeFailureTest : public DecodeFileTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DecodeFailureTest, OneBoxNamesTheFileAndTheReason)
{
    QString in = source;
    QString target = out();
    QString format = QStringLiteral("wav");
    const QString reasonStart = GetParam().prepare(scratch, in, target, format);
    const bool targetExisted = QFileInfo::exists(target);
    const QByteArray before = Contents(in);

    const RunResult result = decode(in, target, format);

    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    ASSERT_EQ(boxes.texts(ScriptedPrompter::Kind::Error).size(), 1) << boxes.texts().join('|').toStdString();
    const QString box = boxes.texts(ScriptedPrompter::Kind::Error).first();
    EXPECT_TRUE(
        box.startsWith(QStringLiteral("Error while decoding\r") + in + QStringLiteral(": ") + reasonStart))
        << box.toStdString();
    EXPECT_GT(box.size(), (QStringLiteral("Error while decoding\r") + in + QStringLiteral(": ")).size() + 3);
    EXPECT_EQ(Contents(in), before);
    if (!targetExisted) {
        EXPECT_FALSE(QFileInfo::exists(target)) << "partial output left: " << target.toStdString();
    }
    EXPECT_FALSE(form->decodeActive);
}

QString Bytes(const QTemporaryDir &dir, QString &in, const char *name, const QByteArray &bytes)
{
    in = dir.filePath(QString::fromLatin1(name));
    fixtures::WriteBytes(in, bytes);
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DecodeFailureTest,
    ::testing::Values(FailureCase{"MissingSource",
                                  [](const QTemporaryDir &dir, QString &in, QString &, QString &) {
                                      in = dir.filePath(QStringLiteral("gone.mp3"));
                                      return QString();
                                  }},
                      FailureCase{"ZeroLength",
                                  [](const QTemporaryDir &dir, QString &in, QString &, QString &) {
                                      return Bytes(dir, in, "empty.mp3", {});
                                  }},
                      FailureCase{"WavNamedMp3",
                                  [](const QTemporaryDir &dir, QString &in, QString &, QString &) {
                                      in = dir.filePath(QStringLiteral("wave.mp3"));
                                      fixtures::WriteWavSeconds(in, 0.5);
                                      return QString();
                                  }},
                      FailureCase{"Id3v2SizeBeyondTheFile",
                                  [](const QTemporaryDir &dir, QString &in, QString &, QString &) {
                                      // "ID3" v2.3, size 0x0FFFFFFF as a sync-safe number, then a little data.
                                      return Bytes(dir, in, "tagged.mp3",
                                                   QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10)
                                                       + QByteArray(500, 'x'));
                                  }},
                      FailureCase{"MissingOutputDirectory",
                                  [](const QTemporaryDir &dir, QString &, QString &target, QString &) {
                                      target = dir.filePath(QStringLiteral("no such dir/song one.wav"));
                                      return QStringLiteral("the output file ") + target;
                                  }},
                      FailureCase{"NoFormatChosen",
                                  [](const QTemporaryDir &, QString &, QString &, QString &format) {
                                      format.clear();
                                      return QStringLiteral("no decoder output format is chosen");
                                  }},
                      FailureCase{"UnknownFormat",
                                  [](const QTemporaryDir &, QString &, QString &, QString &format) {
                                      format = QStringLiteral("flac");
                                      return QStringLiteral("the output format \"flac\" is unknown");
                                  }},
                      FailureCase{"OutputWouldReplaceItsSource",
                                  [](const QTemporaryDir &, QString &in, QString &target, QString &) {
                                      target = in;
                                      return QStringLiteral("the output file ") + target
                                          + QStringLiteral(" would replace the source");
                                  }}),
    [](const auto &info) { return std::string(info.param.name); });

// Each failure's reason is that failure's own, whatever failed before on the
// same engine: a file of text gives the same reason every time.
TEST_F(DecodeFileTest, AnEngineThatFailedBeforeGivesEachFailureItsOwnReason)
{
    const QString text = scratch.filePath(QStringLiteral("notes.mp3"));
    ASSERT_TRUE(fixtures::WriteBytes(text, QByteArray("plain text, no sound\n").repeated(100)));
    const QString missing = scratch.filePath(QStringLiteral("gone.mp3"));
    const QString noAudio = QStringLiteral("The file holds no MPEG audio frame that can be decoded");
    struct Step {
        QString in;
        QString reason;
    };
    const QList<Step> steps = {{text, noAudio},
                               {text, noAudio},
                               {missing, QStringLiteral("No such file or directory")},
                               {text, noAudio}};
    for (const Step &step : steps) {
        boxes.clear();
        EXPECT_EQ(decode(step.in, out()).outcome, RunOutcome::Failed);
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("Error while decoding\r") + step.in + QStringLiteral(": ")
                              + step.reason});
    }
}

// A named pipe as the source is refused in one box before anything else
// happens: the existing output stays and the window is never shown to wait.
TEST_F(DecodeFileTest, ANamedPipeIsRefusedBeforeTheOutputIsTouched)
{
    const QString pipePath = scratch.filePath(QStringLiteral("pipe.mp3"));
    const fixtures::NamedPipe pipe(pipePath);
    ASSERT_TRUE(pipe.made());
    fixtures::WriteBytes(out(), "old");
    const RunResult result = decode(pipePath, out(), QStringLiteral("wav"), true);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Error while decoding\r") + pipePath
                          + QStringLiteral(": it is a named pipe, not a regular file")});
    EXPECT_EQ(Contents(out()), "old");
    EXPECT_TRUE(form->panel().source->text().isEmpty());
    EXPECT_FALSE(pipe.rescued()) << "the decoder waited for a writer";
}

TEST_F(DecodeFileTest, ReadOnlyOutputDirectoryFailsWithTheSystemsReason)
{
    const QString locked = scratch.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    fixtures::WriteProtectedDirectory guard(locked);
    ASSERT_TRUE(guard.active());
    const QString target = locked + QStringLiteral("/song one.wav");
    EXPECT_EQ(decode(source, target).outcome, RunOutcome::Failed);
    ASSERT_EQ(boxes.texts(ScriptedPrompter::Kind::Error).size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("Error while decoding\r") + source
                                                 + QStringLiteral(": the output file ") + target
                                                 + QStringLiteral(" could not be written (")))
        << boxes.texts().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(DecodeFileTest, AFullDiskFailsWithTheSystemsReasonAndLeavesNoPartialFile)
{
    const QString small = scratch.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    const QString input = longSource(); // decodes to far more than the volume holds
    fixtures::PrivateVolume volume(small);
    ASSERT_TRUE(volume.mounted()) << volume.error().toStdString();
    // The volume is private to the thread that mounted it and the threads it
    // starts from now on: the engine's thread must be one of them.
    form = std::make_unique<DecodeProgressWindow>(&mainWindow);
    const QString target = small + QStringLiteral("/long.wav");
    EXPECT_EQ(decode(input, target).outcome, RunOutcome::Failed);
    ASSERT_EQ(boxes.texts(ScriptedPrompter::Kind::Error).size(), 1);
    EXPECT_TRUE(
        boxes.texts().first().endsWith(QStringLiteral("could not be written (No space left on device)")))
        << boxes.texts().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace
