#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "EncodeRunFixtures.h"
#include "Mp3Fixtures.h"
#include "StandInStage.h"

#include "encode/core/EncodeFailure.h"
#include "encode/core/EncodeRun.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A start directory, a source and an output directory of a test's own.
class EncodeRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startDir = scratch.filePath(QStringLiteral("start/"));
        outputDir = scratch.filePath(QStringLiteral("out/"));
        ASSERT_TRUE(QDir().mkpath(outputDir));
        source = scratch.filePath(QStringLiteral("song.wav"));
        ASSERT_TRUE(fixtures::WriteWavSeconds(source, 2.0));
    }
    QString outputOf(const QString &wav) const
    {
        return outputDir + QFileInfo(wav).completeBaseName() + ".mp3";
    }

    QTemporaryDir scratch;
    QString startDir, outputDir, source;
    RecordingQuestions questions;
};

class EncodeRunDone : public EncodeRunTest, public ::testing::WithParamInterface<EncoderKind> {};

// With the real stand-in encoders and no window: progress, then the output
// checked and published under its final name, nothing asked or told, the
// staging directory gone.
TEST_P(EncodeRunDone, PublishesTheCheckedOutputWithProgress)
{
    ASSERT_TRUE(fixtures::StageStandIns(startDir));
    EncodeRun run(source, outputDir, SettingsFor(GetParam(), outputDir), startDir, questions);
    QSignalSpy progress(&run, &FileRun::progressed);
    QSignalSpy finished(&run, &FileRun::finished);

    const RunResult result = RunToEnd(run);

    EXPECT_EQ(result.outcome, RunOutcome::Done) << result.reason.toStdString();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<RunResult>().outcome, RunOutcome::Done);
    ASSERT_FALSE(progress.isEmpty());
    for (const QList<QVariant> &step : progress) {
        EXPECT_GT(step.at(1).toLongLong(), 0);
        EXPECT_GE(step.at(0).toLongLong(), 0);
        EXPECT_LE(step.at(0).toLongLong(), step.at(1).toLongLong());
    }
    EXPECT_EQ(run.output(), outputOf(source));
    EXPECT_TRUE(QFileInfo(run.output()).isFile());
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(questions.told.isEmpty()) << questions.told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(StagingLeftIn(outputDir).isEmpty());
    EXPECT_TRUE(run.stagingDirectory().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(source));
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, EncodeRunDone,
    ::testing::Values(EncoderKind::Mf98Enc, EncoderKind::BladeEnc, EncoderKind::Plugger),
    [](const auto &info) {
        return EncoderSpecOf(info.param).program.section('/', -1).section('.', 0, 0).toStdString();
    });

// An existing output is asked about; No keeps it as it is and starts nothing.
TEST_F(EncodeRunTest, ExistingOutputKeptOnNo)
{
    WriteScriptEncoder(startDir, EncoderKind::Plugger,
                       "echo started > '" + scratch.filePath("ran").toUtf8() + "'");
    const QString out = outputOf(source);
    ASSERT_TRUE(fixtures::WriteBytes(out, "the old file"));
    EncodeRun run(source, outputDir, SettingsFor(EncoderKind::Plugger, outputDir), startDir, questions);
    QSignalSpy starting(&run, &EncodeRun::encoderStarting);

    EXPECT_EQ(RunToEnd(run).outcome, RunOutcome::KeptExisting);

    EXPECT_EQ(questions.asked,
              QStringList{QStringLiteral("The file ") + out
                          + QStringLiteral(" exists\rDo you want to overwrite ?")});
    EXPECT_TRUE(questions.told.isEmpty());
    EXPECT_EQ(FileBytes(out), QByteArray("the old file"));
    EXPECT_TRUE(starting.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath("ran")));
    EXPECT_TRUE(StagingLeftIn(outputDir).isEmpty());
}

struct FailureCase {
    const char *name;
    EncoderKind kind;
    QByteArray script;
    QString reason; // %O stands for the final output path
    bool toldAsIs;  // the encoder's own error line is the box
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class EncodeRunFailure : public EncodeRunTest, public ::testing::WithParamInterface<FailureCase> {};

// A failing encoder fails the run with its reason, told exactly once; an
// existing output stays as it was, nothing is left in the output directory.
TEST_P(EncodeRunFailure, FailsWithItsReasonToldOnce)
{
    const FailureCase &c = GetParam();
    WriteScriptEncoder(startDir, c.kind, c.script);
    const QString out = outputOf(source);
    ASSERT_TRUE(fixtures::WriteBytes(out, "the old file"));
    questions.yes = true;
    EncodeRun run(source, outputDir, SettingsFor(c.kind, outputDir), startDir, questions);

    const RunResult result = RunToEnd(run);

    const QString reason = QString(c.reason).replace(QStringLiteral("%O"), out);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(result.reason, reason);
    EXPECT_EQ(questions.told, QStringList{c.toldAsIs ? reason : EncodeFailureText(source, reason)});
    EXPECT_EQ(FileBytes(out), QByteArray("the old file"));
    EXPECT_TRUE(StagingLeftIn(outputDir).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeRunFailure,
    ::testing::Values(FailureCase{"ErrorLine", EncoderKind::BladeEnc,
                                  "echo 'STATUS: 47  x'; echo 'ERROR: cannot read it'; exit 1",
                                  "ERROR: cannot read it", true},
                      FailureCase{"ExitStatus", EncoderKind::Plugger, "echo 'broken'; : > \"$2\"; exit 3",
                                  "the encoder ended with exit status 3: broken", false},
                      FailureCase{"Crash", EncoderKind::Plugger, "echo 'dying'; kill -SEGV $$",
                                  "the encoder crashed: dying", false},
                      FailureCase{"NoOutput", EncoderKind::Plugger, "exit 0",
                                  "the output file %O was not written", false},
                      FailureCase{"NoMpegAudio", EncoderKind::Plugger, "echo 'not audio' > \"$2\"",
                                  "the output holds no MPEG audio", false}),
    [](const auto &info) { return std::string(info.param.name); });

class EncodeRunCheckThreads : public EncodeRunTest, public ::testing::WithParamInterface<int> {};

// An output that is MPEG audio but not what was asked fails the check: one
// box with the check's reason, whether the check decodes on one thread or two.
TEST_P(EncodeRunCheckThreads, AnOutputThatFailsTheCheckFailsTheRunWithOneBox)
{
    const QString made = scratch.filePath(QStringLiteral("made.mp3"));
    ASSERT_TRUE(fixtures::WriteMp3(made, 2.0, {3, 2, 44100, 160, true}));
    WriteScriptEncoder(startDir, EncoderKind::Plugger, "cp '" + made.toUtf8() + "' \"$2\"");
    EncoderSettings settings = SettingsFor(EncoderKind::Plugger, outputDir);
    settings.bitrate = QStringLiteral("320 Kbit/s");
    EncodeRunOptions options;
    options.checkThreads = GetParam();
    EncodeRun run(source, outputDir, settings, startDir, questions, options);

    const RunResult result = RunToEnd(run);

    const QString reason = QStringLiteral("the encoder wrote 160 kbit/s where 320 kbit/s were asked");
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(result.reason, reason);
    EXPECT_EQ(questions.told, QStringList{EncodeFailureText(source, reason)});
    EXPECT_FALSE(QFileInfo::exists(outputOf(source)));
}

INSTANTIATE_TEST_SUITE_P(Threads, EncodeRunCheckThreads, ::testing::Values(1, 2));

// Cancel while the encoder runs: it is killed, the run ends Cancelled with
// no box, nothing is published and the staging directory goes.
TEST_F(EncodeRunTest, CancelWhileTheEncoderRuns)
{
    WriteScriptEncoder(startDir, EncoderKind::Plugger, "echo 'FRAMES 1/2 [ 7%]'; : > \"$2\"; sleep 600");
    EncodeRun run(source, outputDir, SettingsFor(EncoderKind::Plugger, outputDir), startDir, questions);
    QString stagingWhileRunning;
    QObject::connect(&run, &FileRun::progressed, &run, [&] {
        stagingWhileRunning = run.stagingDirectory();
        run.cancel();
        run.cancel(); // a second cancel changes nothing
    });
    QSignalSpy finished(&run, &FileRun::finished);

    EXPECT_EQ(RunToEnd(run).outcome, RunOutcome::Cancelled);

    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(stagingWhileRunning.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stagingWhileRunning));
    EXPECT_FALSE(QFileInfo::exists(outputOf(source)));
    EXPECT_TRUE(StagingLeftIn(outputDir).isEmpty());
    EXPECT_TRUE(questions.told.isEmpty()) << questions.told.join(QLatin1Char('|')).toStdString();
}

// Cancel while the finished encoder's output is checked: the check is called
// off, the run ends Cancelled with no box and publishes nothing.
TEST_F(EncodeRunTest, CancelDuringTheOutputCheck)
{
    const QString piece = scratch.filePath(QStringLiteral("piece.mp3"));
    const QString longMp3 = scratch.filePath(QStringLiteral("long.mp3"));
    ASSERT_TRUE(fixtures::WriteMp3(piece, 10.0, {3, 2, 44100, 128, false}));
    ASSERT_TRUE(fixtures::WriteRepeatedMp3(longMp3, piece, 60)); // ten minutes
    WriteScriptEncoder(startDir, EncoderKind::Plugger, "cp '" + longMp3.toUtf8() + "' \"$2\"");
    EncodeRun run(source, outputDir, SettingsFor(EncoderKind::Plugger, outputDir), startDir, questions);
    bool cancelledInTheCheck = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (run.checking() && !cancelledInTheCheck) {
            cancelledInTheCheck = true;
            run.cancel();
        }
    });
    poll.start();

    EXPECT_EQ(RunToEnd(run).outcome, RunOutcome::Cancelled);

    EXPECT_TRUE(cancelledInTheCheck);
    EXPECT_FALSE(QFileInfo::exists(outputOf(source)));
    EXPECT_TRUE(StagingLeftIn(outputDir).isEmpty());
    EXPECT_TRUE(questions.told.isEmpty()) << questions.told.join(QLatin1Char('|')).toStdString();
}

// Cancel while the run's question waits: the question is withdrawn, the run
// ends Cancelled, the existing file stays and no encoder starts.
TEST_F(EncodeRunTest, CancelWhileTheQuestionWaits)
{
    WriteScriptEncoder(startDir, EncoderKind::Plugger,
                       "echo started > '" + scratch.filePath("ran").toUtf8() + "'");
    const QString out = outputOf(source);
    ASSERT_TRUE(fixtures::WriteBytes(out, "the old file"));
    EncodeRun run(source, outputDir, SettingsFor(EncoderKind::Plugger, outputDir), startDir, questions);
    questions.holdQuestions = true;
    questions.onAsked = [&] { QTimer::singleShot(0, &run, &EncodeRun::cancel); };
    QSignalSpy starting(&run, &EncodeRun::encoderStarting);

    EXPECT_EQ(RunToEnd(run).outcome, RunOutcome::Cancelled);

    EXPECT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.withdrawals, 1);
    EXPECT_TRUE(starting.isEmpty());
    EXPECT_EQ(FileBytes(out), QByteArray("the old file"));
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath("ran")));
}

// Two Mf98Enc runs started together in one event loop each start a run copy
// of their own, and both outputs are right.
TEST_F(EncodeRunTest, TwoMf98EncRunsAtOnceHaveTheirOwnCopies)
{
    ASSERT_TRUE(fixtures::StageStandIns(startDir));
    const QString second = scratch.filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(second, 3.0));
    const EncoderSettings settings = SettingsFor(EncoderKind::Mf98Enc, outputDir);
    EncodeRun first(source, outputDir, settings, startDir, questions);
    EncodeRun other(second, outputDir, settings, startDir, questions);
    QStringList programs;
    int running = 0;
    int mostRunning = 0;
    QEventLoop loop;
    for (EncodeRun *run : {&first, &other}) {
        QObject::connect(run, &EncodeRun::encoderStarting, run, [&, run] {
            programs << run->commandLine().application.trimmed();
            mostRunning = std::max(mostRunning, ++running);
        });
        QObject::connect(run, &FileRun::finished, run, [&] {
            --running;
            if (first.isFinished() && other.isFinished())
                loop.quit();
        });
    }
    first.start();
    other.start();
    loop.exec();

    EXPECT_EQ(first.result().outcome, RunOutcome::Done) << first.result().reason.toStdString();
    EXPECT_EQ(other.result().outcome, RunOutcome::Done) << other.result().reason.toStdString();
    EXPECT_EQ(mostRunning, 2);
    ASSERT_EQ(programs.size(), 2);
    EXPECT_NE(programs.at(0), programs.at(1));
    for (const QString &program : programs) {
        EXPECT_TRUE(program.endsWith(QStringLiteral("/codec.exe"))) << program.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(program).path()))
            << program.toStdString(); // gone with its run
    }
    EXPECT_TRUE(QFileInfo(outputOf(source)).isFile());
    EXPECT_TRUE(QFileInfo(outputOf(second)).isFile());
    EXPECT_TRUE(StagingLeftIn(outputDir).isEmpty());
}

} // namespace
