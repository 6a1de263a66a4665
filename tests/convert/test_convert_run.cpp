// One file's conversion as an object of the conversion core, without a
// window: the real decoding engine writes the temporary WAV, the real
// stand-in encoders encode it, the questions and boxes go through a
// RunQuestions double and the progress and end are read with QSignalSpy.
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "EncodeRunFixtures.h"
#include "Mp3Fixtures.h"
#include "QuestionsDouble.h"
#include "StandInStage.h"

#include "convert/core/ConvertRun.h"
#include "convert/core/ConvertWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

constexpr int kPatience = 300000; // against hangs only

RunResult ResultOf(const QSignalSpy &finished)
{
    return finished.isEmpty() ? RunResult{RunOutcome::Failed, QStringLiteral("no end")}
                              : finished.first().first().value<RunResult>();
}

// Every entry of a directory, hidden ones included.
QStringList EntriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// A start directory with the stand-in encoders, a converter's temporary
// directory and an output directory of the test's own.
class ConvertRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<RunResult>();
        ASSERT_TRUE(scratch.isValid());
        startDir = dir(QStringLiteral("start"));
        temporaryDir = dir(QStringLiteral("tmp"));
        outputDir = dir(QStringLiteral("out"));
        ASSERT_TRUE(StageStandIns(startDir));
    }

    QString dir(const QString &name) const
    {
        const QString path = scratch.filePath(name) + QLatin1Char('/');
        QDir().mkpath(path);
        return path;
    }

    ConvertJob jobFor(const QString &source, const QString &output, EncoderKind kind = EncoderKind::Plugger)
    {
        ConvertJob job;
        job.source = source;
        job.temporaryDir = temporaryDir;
        job.outputDir = output;
        job.output = output + QFileInfo(source).completeBaseName() + QStringLiteral(".mp3");
        job.encoder = SettingsFor(kind, output);
        job.startDir = startDir;
        return job;
    }

    // Runs `run` to its end; the spy holds its finished() signals.
    static void RunToEnd(ConvertRun &run, QSignalSpy &finished)
    {
        run.start();
        EXPECT_TRUE(finished.wait(kPatience));
        QTest::qWait(0); // a second finished() would come now
    }

    QTemporaryDir scratch;
    QString startDir, temporaryDir, outputDir;
    QuestionsDouble questions;
};

class ConvertRunDone : public ConvertRunTest, public ::testing::WithParamInterface<EncoderKind> {};

// A done conversion publishes the re-encoded file under the source's name,
// reports its progress rising through the decode (the first half) and the
// encoding (the second), asks nothing, keeps the source and leaves nothing
// in the temporary directory.
TEST_P(ConvertRunDone, PublishesTheOutputWithProgressThroughBothHalves)
{
    const QString source = dir(QStringLiteral("music")) + QStringLiteral("song.mp3");
    ASSERT_TRUE(WriteMp3(source, 6.0, {3, 2, 44100, 192}));
    const QByteArray sourceBytes = FileBytes(source);
    ConvertRun run(jobFor(source, outputDir, GetParam()), questions);
    QSignalSpy progressed(&run, &FileRun::progressed);
    QSignalSpy finished(&run, &FileRun::finished);
    RunToEnd(run, finished);

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(ResultOf(finished).outcome, RunOutcome::Done) << ResultOf(finished).reason.toStdString();
    EXPECT_EQ(run.output(), outputDir + QStringLiteral("song.mp3"));
    const DecodedAudio audio = DecodeMpeg(run.output());
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_NEAR(audio.seconds(), 6.0, 0.1);
    EXPECT_EQ(audio.bitrateKbps, 128); // the encoder settings', not the source's
    EXPECT_EQ(EntriesOf(outputDir), QStringList{QStringLiteral("song.mp3")});

    ASSERT_FALSE(progressed.isEmpty());
    const qint64 whole = progressed.first().at(1).toLongLong();
    qint64 last = 0;
    bool inDecode = false;
    bool inEncode = false;
    for (const QList<QVariant> &step : progressed) {
        const qint64 done = step.at(0).toLongLong();
        EXPECT_EQ(step.at(1).toLongLong(), whole);
        EXPECT_GE(done, last) << "progress went back";
        last = done;
        inDecode = inDecode || (done > 0 && done < whole / 2);
        inEncode = inEncode || done > whole / 2;
    }
    EXPECT_TRUE(inDecode);
    EXPECT_TRUE(inEncode);
    EXPECT_LE(last, whole);

    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(questions.told.isEmpty()) << questions.told.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(EntriesOf(temporaryDir), QStringList{});
    EXPECT_EQ(FileBytes(source), sourceBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, ConvertRunDone, ::testing::Values(EncoderKind::Mf98Enc, EncoderKind::Plugger),
    [](const auto &info) {
        return EncoderSpecOf(info.param).program.section('/', -1).section('.', 0, 0).toStdString();
    });

// Cancel in either stage ends the run Cancelled with no box: the encoder is
// stopped or never started, nothing is published, the working directory
// goes and the source stays as it was.
struct CancelCase {
    const char *name;
    bool inEncoding; // else during the decode
};

class ConvertRunCancel : public ConvertRunTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ConvertRunCancel, EndsCancelledWithNothingPublishedAndNoWorkingDirectory)
{
    const QString piece = scratch.filePath(QStringLiteral("piece.mp3"));
    ASSERT_TRUE(WriteMp3(piece, 2.0));
    const QString source = dir(QStringLiteral("music")) + QStringLiteral("long song.mp3");
    ASSERT_TRUE(WriteRepeatedMp3(source, piece, 60)); // two minutes
    const QByteArray sourceBytes = FileBytes(source);
    ConvertRun run(jobFor(source, outputDir), questions);
    QSignalSpy finished(&run, &FileRun::finished);
    QStringList workingWhenCancelled;
    bool cancelled = false;
    QObject::connect(&run, &FileRun::progressed, &run, [&](qint64 done, qint64 total) {
        const bool encoding = done > total / 2;
        if (cancelled || done == 0 || encoding != GetParam().inEncoding)
            return;
        cancelled = true;
        workingWhenCancelled = EntriesOf(temporaryDir);
        run.cancel();
        run.cancel(); // a second cancel changes nothing
    });
    RunToEnd(run, finished);
    run.cancel(); // nor does one after the end

    QTest::qWait(0);
    ASSERT_TRUE(cancelled);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(ResultOf(finished).outcome, RunOutcome::Cancelled) << ResultOf(finished).reason.toStdString();
    ASSERT_EQ(workingWhenCancelled.size(), 1);
    EXPECT_TRUE(workingWhenCancelled.first().startsWith(ConvertWorkspace::NamePrefix));
    EXPECT_EQ(EntriesOf(temporaryDir), QStringList{});
    EXPECT_EQ(EntriesOf(outputDir), QStringList{});
    EXPECT_EQ(FileBytes(source), sourceBytes);
    EXPECT_TRUE(questions.told.isEmpty()) << questions.told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(questions.asked.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Stages, ConvertRunCancel,
                         ::testing::Values(CancelCase{"Decoding", false}, CancelCase{"Encoding", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A damaged source is asked about once its frames are read; No ends the
// run Cancelled before anything is encoded, with nothing left of it.
TEST_F(ConvertRunTest, ADamagedSourceAnsweredNoIsCancelledWithNothingMade)
{
    const QString source = dir(QStringLiteral("music")) + QStringLiteral("damaged.mp3");
    ASSERT_TRUE(WriteBytes(source, Damaged(EncodeMp3(10.0), Damage::Zeros, 192)));
    const QByteArray sourceBytes = FileBytes(source);
    questions.reply = QuestionsDouble::Reply::No;
    ConvertRun run(jobFor(source, outputDir), questions);
    QSignalSpy progressed(&run, &FileRun::progressed);
    QSignalSpy finished(&run, &FileRun::finished);
    RunToEnd(run, finished);

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(ResultOf(finished).outcome, RunOutcome::Cancelled);
    EXPECT_EQ(questions.asked,
              QStringList{source
                          + QStringLiteral(" is damaged: 0.5 s of sound could not be decoded at 0:05. Go on "
                                           "without it?")});
    EXPECT_TRUE(questions.told.isEmpty()) << questions.told.join(QLatin1Char('|')).toStdString();
    for (const QList<QVariant> &step : progressed)
        EXPECT_LE(step.at(0).toLongLong(), step.at(1).toLongLong() / 2) << "the encoding began";
    EXPECT_EQ(EntriesOf(temporaryDir), QStringList{});
    EXPECT_EQ(EntriesOf(outputDir), QStringList{});
    EXPECT_EQ(FileBytes(source), sourceBytes);
}

// Two sources both named song.mp3, from two directories, converted at once
// into two output directories: each run works in a directory of its own
// (their temporary WAVs share a name), and each output is its own source's.
TEST_F(ConvertRunTest, TwoSourcesOfOneNameAtOnceWorkInTheirOwnDirectories)
{
    const QString first = dir(QStringLiteral("a")) + QStringLiteral("song.mp3");
    const QString second = dir(QStringLiteral("b")) + QStringLiteral("song.mp3");
    ASSERT_TRUE(WriteMp3(first, 3.0));
    ASSERT_TRUE(WriteMp3(second, 5.0, {3, 2, 44100, 192}));
    const QString firstOut = dir(QStringLiteral("out a"));
    const QString secondOut = dir(QStringLiteral("out b"));
    ConvertRun one(jobFor(first, firstOut), questions);
    ConvertRun two(jobFor(second, secondOut, EncoderKind::Mf98Enc), questions);
    QSignalSpy oneEnd(&one, &FileRun::finished);
    QSignalSpy twoEnd(&two, &FileRun::finished);
    // The working directories seen while the runs report, and how many at once.
    QSet<QString> working;
    qsizetype mostAtOnce = 0;
    const auto look = [&] {
        const QStringList now = EntriesOf(temporaryDir);
        mostAtOnce = std::max(mostAtOnce, now.size());
        for (const QString &entry : now)
            working.insert(entry);
    };
    QObject::connect(&one, &FileRun::progressed, &one, look);
    QObject::connect(&two, &FileRun::progressed, &two, look);
    one.start();
    two.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !oneEnd.isEmpty() && !twoEnd.isEmpty(); }, kPatience));
    QTest::qWait(0);

    ASSERT_EQ(oneEnd.size(), 1);
    ASSERT_EQ(twoEnd.size(), 1);
    EXPECT_EQ(ResultOf(oneEnd).outcome, RunOutcome::Done) << ResultOf(oneEnd).reason.toStdString();
    EXPECT_EQ(ResultOf(twoEnd).outcome, RunOutcome::Done) << ResultOf(twoEnd).reason.toStdString();
    EXPECT_EQ(mostAtOnce, 2);
    EXPECT_EQ(working.size(), 2);
    for (const QString &entry : working)
        EXPECT_TRUE(entry.startsWith(ConvertWorkspace::NamePrefix)) << entry.toStdString();
    EXPECT_EQ(EntriesOf(temporaryDir), QStringList{});

    const DecodedAudio fromFirst = DecodeMpeg(firstOut + QStringLiteral("song.mp3"));
    const DecodedAudio fromSecond = DecodeMpeg(secondOut + QStringLiteral("song.mp3"));
    ASSERT_TRUE(fromFirst.ok) << fromFirst.error.toStdString();
    ASSERT_TRUE(fromSecond.ok) << fromSecond.error.toStdString();
    EXPECT_NEAR(fromFirst.seconds(), 3.0, 0.1);
    EXPECT_NEAR(fromSecond.seconds(), 5.0, 0.1);
    EXPECT_EQ(EntriesOf(firstOut), QStringList{QStringLiteral("song.mp3")});
    EXPECT_EQ(EntriesOf(secondOut), QStringList{QStringLiteral("song.mp3")});
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(questions.told.isEmpty()) << questions.told.join(QLatin1Char('|')).toStdString();
}

} // namespace
