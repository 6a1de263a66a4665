// One decode as an object of the decoding core, without a window: its
// questions and its failure box through a RunQuestions double, its progress
// and end through QSignalSpy, on the real engine and real files.
#include "AudioFixtures.h"
#include "BoxTexts.h"
#include "EngineFixtures.h"
#include "Mp3Fixtures.h"
#include "QtPrinting.h"
#include "QuestionsDouble.h"

#include "decode/core/DecodeRun.h"
#include "files/core/PartialName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sndfile.h>

namespace {

using namespace fixtures;

constexpr int kPatience = 300000; // against hangs only

RunResult ResultOf(const QSignalSpy &finished)
{
    return finished.isEmpty() ? RunResult{RunOutcome::Failed, QStringLiteral("no end")}
                              : finished.first().first().value<RunResult>();
}

class DecodeRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<RunResult>();
        ASSERT_TRUE(scratch.isValid());
        source = path(QStringLiteral("song one.mp3"));
        ASSERT_TRUE(WriteMp3(source, 2.0));
    }

    QString path(const QString &name) const { return scratch.filePath(name); }

    // What the decoding window wrote for `input` before a decode was an
    // object of its own: the engine driven as it drove it.
    QByteArray WindowDecode(const QString &input, const QString &format)
    {
        QString reason;
        const auto engine = DecodeEngine::create(&reason);
        EXPECT_TRUE(engine) << reason.toStdString();
        if (!engine)
            return {};
        const QString target = path(QStringLiteral("window.") + format);
        EngineRecorder recorder(*engine);
        DecodeLikeTheWindow(*engine, input, format + QLatin1Char(':') + target, recorder);
        const QByteArray bytes = FileBytes(target);
        QFile::remove(target);
        return bytes;
    }

    // Runs `run` to its end; the spy holds its finished() signals.
    static void RunToEnd(DecodeRun &run, QSignalSpy &finished)
    {
        run.start();
        EXPECT_TRUE(finished.wait(kPatience));
        QTest::qWait(0); // a second finished() would come now
    }

    QStringList files() const
    {
        return QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir scratch;
    QString source;
    QuestionsDouble questions;
};

// A done decode writes what the window always wrote, byte for byte (the
// samples those of `mpg123 -w`), reports its progress up to the whole file,
// asks nothing and leaves no part file.
class DecodeRunFormats : public DecodeRunTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(DecodeRunFormats, WritesTheWindowsOutputByteForByte)
{
    const QString format = QString::fromLatin1(GetParam());
    const QString out = path(QStringLiteral("song one.") + format);
    DecodeRun run(source, out, format, 2, false, questions);
    QSignalSpy began(&run, &DecodeRun::decodingBegan);
    QSignalSpy progressed(&run, &FileRun::progressed);
    QSignalSpy finished(&run, &FileRun::finished);
    RunToEnd(run, finished);

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(ResultOf(finished).outcome, RunOutcome::Done);
    EXPECT_EQ(began.size(), 1);
    EXPECT_EQ(run.engine(), nullptr); // gone with the decode
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(questions.told.isEmpty());
    ASSERT_FALSE(progressed.isEmpty());
    EXPECT_EQ(progressed.last().at(0).toLongLong(), QFileInfo(source).size());
    EXPECT_EQ(progressed.last().at(1).toLongLong(), QFileInfo(source).size());

    const QByteArray written = FileBytes(out);
    EXPECT_EQ(written, WindowDecode(source, format));
    ASSERT_TRUE(ReferenceDecode(source, path(QStringLiteral("mpg123.wav"))));
    const QByteArray samples = format == QLatin1String("wav") ? WavDataChunk(out) : written;
    EXPECT_EQ(samples, WavDataChunk(path(QStringLiteral("mpg123.wav"))));
    EXPECT_FALSE(QFileInfo::exists(PartialNameFor(out)));
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeRunFormats, ::testing::Values("wav", "raw"),
                         [](const auto &info) { return std::string(info.param); });

// The question about an existing output, in the window's words: No keeps the
// file untouched and nothing runs; Yes replaces it.
TEST_F(DecodeRunTest, AnExistingOutputAnsweredNoIsKeptAndYesIsReplaced)
{
    const QString out = path(QStringLiteral("song one.wav"));
    for (const bool yes : {false, true}) {
        questions.asked.clear();
        ASSERT_TRUE(WriteBytes(out, "keep me"));
        questions.reply = yes ? QuestionsDouble::Reply::Yes : QuestionsDouble::Reply::No;
        DecodeRun run(source, out, QStringLiteral("wav"), 2, false, questions);
        QSignalSpy began(&run, &DecodeRun::decodingBegan);
        QSignalSpy finished(&run, &FileRun::finished);
        RunToEnd(run, finished);

        ASSERT_EQ(finished.size(), 1) << "answer yes: " << yes;
        EXPECT_EQ(ResultOf(finished).outcome, yes ? RunOutcome::Done : RunOutcome::KeptExisting);
        EXPECT_EQ(questions.asked, QStringList{OverwriteQuestion(out)});
        EXPECT_EQ(began.size(), yes ? 1 : 0);
        if (yes)
            EXPECT_EQ(FileBytes(out), WindowDecode(source, QStringLiteral("wav")));
        else
            EXPECT_EQ(FileBytes(out), "keep me");
    }
    EXPECT_EQ(files(), QStringList({QStringLiteral("song one.mp3"), QStringLiteral("song one.wav")}));
}

// Damage is asked about once the frames are read, before anything is made:
// No ends the run as Cancelled with nothing made and an existing output kept.
TEST_F(DecodeRunTest, DamageAnsweredNoIsCancelledWithNothingMade)
{
    const QString damaged = path(QStringLiteral("damaged.mp3"));
    ASSERT_TRUE(WriteBytes(damaged, Damaged(EncodeMp3(10.0), Damage::Zeros, 192)));
    const QString out = path(QStringLiteral("damaged.wav"));
    ASSERT_TRUE(WriteBytes(out, "earlier"));
    DecodeRun run(damaged, out, QStringLiteral("wav"), 2, true, questions);
    QSignalSpy finished(&run, &FileRun::finished);
    RunToEnd(run, finished);

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(ResultOf(finished).outcome, RunOutcome::Cancelled);
    EXPECT_EQ(questions.asked,
              QStringList{damaged
                          + QStringLiteral(" is damaged: 0.5 s of sound could not be decoded at 0:05. Go on "
                                           "without it?")});
    EXPECT_TRUE(questions.told.isEmpty());
    EXPECT_EQ(FileBytes(out), "earlier");
    EXPECT_EQ(files(),
              QStringList({QStringLiteral("damaged.mp3"), QStringLiteral("damaged.wav"),
                           QStringLiteral("song one.mp3")}));
}

// A failure is told once, in the window's words, and the run ends Failed with
// the reason; nothing of ours is left.
struct FailureCase {
    const char *name;
    // Prepares the source, the target and the format; returns the reason.
    std::function<QString(DecodeRunTest &, QString &in, QString &out, QString &format)> prepare;
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class DecodeRunFailures : public DecodeRunTest, public ::testing::WithParamInterface<FailureCase> {
public:
    using DecodeRunTest::path;
};

TEST_P(DecodeRunFailures, AreToldOnceWithTheirReason)
{
    QString in = source;
    QString out = path(QStringLiteral("song one.wav"));
    QString format = QStringLiteral("wav");
    const QString reason = GetParam().prepare(*this, in, out, format);
    const QStringList before = files();
    DecodeRun run(in, out, format, 2, false, questions);
    QSignalSpy finished(&run, &FileRun::finished);
    RunToEnd(run, finished);

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(ResultOf(finished).outcome, RunOutcome::Failed);
    EXPECT_EQ(ResultOf(finished).reason, reason);
    EXPECT_EQ(questions.told,
              QStringList{QStringLiteral("Error while decoding\r") + in + QStringLiteral(": ") + reason});
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_EQ(files(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRunFailures,
    ::testing::Values(
        FailureCase{"NoMpegAudio",
                    [](DecodeRunTest &, QString &in, QString &, QString &) {
                        EXPECT_TRUE(WriteBytes(in, QByteArray("plain text, no sound\n").repeated(100)));
                        return QStringLiteral("The file holds no MPEG audio frame that can be decoded");
                    }},
        FailureCase{"MissingOutputDirectory",
                    [](DecodeRunTest &test, QString &, QString &out, QString &) {
                        out = static_cast<DecodeRunFailures &>(test).path(
                            QStringLiteral("no dir/song one.wav"));
                        return QStringLiteral("the output file ") + out
                            + QStringLiteral(" could not be written (No such file or directory)");
                    }},
        FailureCase{"UnknownFormat",
                    [](DecodeRunTest &, QString &, QString &, QString &format) {
                        format = QStringLiteral("flac");
                        return QStringLiteral("the output format \"flac\" is unknown; the \"Configure\" page "
                                              "offers \"wav\" and \"raw\"");
                    }}),
    [](const auto &info) { return std::string(info.param.name); });

// Cancel mid-decode ends the run at once as Cancelled: the part decoded is a
// valid shorter WAV file (no file had the name), and the run ends once.
TEST_F(DecodeRunTest, CancelWhileDecodingEndsItOnceWithAValidShorterFile)
{
    const QString input = path(QStringLiteral("long.mp3"));
    ASSERT_TRUE(WriteRepeatedMp3(input, source, 300));
    const QString out = path(QStringLiteral("long.wav"));
    DecodeRun run(input, out, QStringLiteral("wav"), 2, false, questions);
    QSignalSpy finished(&run, &FileRun::finished);
    QObject::connect(&run, &FileRun::progressed, &run, [&run](qint64 done, qint64 total) {
        if (done * 10 >= total) // a tenth of the source decoded
            run.cancel();
    });
    RunToEnd(run, finished);
    run.cancel(); // once ended, nothing more happens

    QTest::qWait(0);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(ResultOf(finished).outcome, RunOutcome::Cancelled);
    EXPECT_TRUE(questions.told.isEmpty());
    const WavContent partial = ReadWav(out);
    ASSERT_TRUE(partial.ok);
    EXPECT_GT(partial.frames(), 0);
    EXPECT_LT(partial.frames(), qint64(300 * 2.0 * 44100));
    EXPECT_EQ(QFileInfo(out).size(), 44 + partial.frames() * partial.channels * 2);
    EXPECT_FALSE(QFileInfo::exists(PartialNameFor(out)));
}

// Cancel while one of the run's questions waits takes the question back and
// ends the run as Cancelled, with nothing made or replaced.
struct WaitingCase {
    const char *name;
    bool damaged;
};

class DecodeRunCancelWhileAsking : public DecodeRunTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(DecodeRunCancelWhileAsking, TakesTheQuestionBackAndMakesNothing)
{
    QString input = source;
    if (GetParam().damaged) {
        input = path(QStringLiteral("damaged.mp3"));
        ASSERT_TRUE(WriteBytes(input, Damaged(EncodeMp3(10.0), Damage::Zeros, 192)));
    }
    const QString out = path(QStringLiteral("out.wav"));
    ASSERT_TRUE(WriteBytes(out, "earlier"));
    DecodeRun run(input, out, QStringLiteral("wav"), 2, GetParam().damaged, questions);
    QSignalSpy finished(&run, &FileRun::finished);
    questions.reply = QuestionsDouble::Reply::Hold;
    run.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions.holding(); }, kPatience));
    run.cancel();
    ASSERT_TRUE(finished.wait(kPatience));
    QTest::qWait(0);

    EXPECT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.withdrawals, 1);
    EXPECT_FALSE(questions.holding());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(ResultOf(finished).outcome, RunOutcome::Cancelled);
    EXPECT_EQ(FileBytes(out), "earlier");
    EXPECT_FALSE(QFileInfo::exists(PartialNameFor(out)));
}

INSTANTIATE_TEST_SUITE_P(Questions, DecodeRunCancelWhileAsking,
                         ::testing::Values(WaitingCase{"ExistingOutput", false}, WaitingCase{"Damage", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Two decodes in one event loop, each over its own engine: both run at once
// and each writes its own file whole.
TEST_F(DecodeRunTest, TwoRunsAtOnceEachWriteTheirOwnFile)
{
    const QString other = path(QStringLiteral("song two.mp3"));
    ASSERT_TRUE(WriteMp3(other, 3.0, Mp3Format{3, 1, 22050, 64}));
    DecodeRun first(source, path(QStringLiteral("one.wav")), QStringLiteral("wav"), 2, false, questions);
    DecodeRun second(other, path(QStringLiteral("two.raw")), QStringLiteral("raw"), 2, false, questions);
    QSignalSpy firstEnd(&first, &FileRun::finished);
    QSignalSpy secondEnd(&second, &FileRun::finished);
    int bothDecoding = 0;
    const auto noteBoth = [&] {
        if (first.engine() && second.engine() && first.engine() != second.engine())
            ++bothDecoding;
    };
    QObject::connect(&first, &FileRun::progressed, &first, noteBoth);
    QObject::connect(&second, &FileRun::progressed, &second, noteBoth);
    first.start();
    second.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !firstEnd.isEmpty() && !secondEnd.isEmpty(); }, kPatience));
    QTest::qWait(0);

    ASSERT_EQ(firstEnd.size(), 1);
    ASSERT_EQ(secondEnd.size(), 1);
    EXPECT_EQ(ResultOf(firstEnd).outcome, RunOutcome::Done);
    EXPECT_EQ(ResultOf(secondEnd).outcome, RunOutcome::Done);
    EXPECT_GT(bothDecoding, 0);
    EXPECT_EQ(FileBytes(path(QStringLiteral("one.wav"))), WindowDecode(source, QStringLiteral("wav")));
    EXPECT_EQ(FileBytes(path(QStringLiteral("two.raw"))), WindowDecode(other, QStringLiteral("raw")));
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(questions.told.isEmpty());
}

} // namespace
