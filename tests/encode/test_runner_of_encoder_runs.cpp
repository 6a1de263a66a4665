// The batch runner over real encoder runs (the staged stand-in encoders), with
// no window: two files at once through a queue of five, and a cancel that
// stops both running files at once.
#include "EncodeRunFixtures.h"
#include "ScriptedPrompter.h"
#include "StandInStage.h"

#include "batch/core/BatchRunner.h"
#include "queues/core/JobList.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

class RunnerOfEncoderRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        startDir = scratch.filePath(QStringLiteral("start")) + QLatin1Char('/');
        outputDir = scratch.filePath(QStringLiteral("out")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(outputDir));
        ASSERT_TRUE(fixtures::StageStandIns(startDir));
    }

    QString queueWav(const QString &name, double seconds)
    {
        const QString path = scratch.filePath(name);
        EXPECT_TRUE(fixtures::WriteWavSeconds(path, seconds));
        queue.addFile(path, name);
        return path;
    }

    // A runner that makes a Plugger run for each queued file, and counts how
    // many run at once.
    std::unique_ptr<BatchRunner> runner(FailureRule rule)
    {
        const EncoderSettings settings = SettingsFor(EncoderKind::Plugger, outputDir);
        auto made = std::make_unique<BatchRunner>(
            queue,
            [this, settings](const QString &source, RunQuestions &questions) -> std::unique_ptr<FileRun> {
                EncodeRunOptions options;
                options.checkThreads = 1;
                return std::make_unique<EncodeRun>(source, outputDir, settings, startDir, questions, options);
            },
            2, rule);
        QObject::connect(made.get(), &BatchRunner::fileStarted, [this] {
            ++running;
            mostAtOnce = std::max(mostAtOnce, running);
        });
        QObject::connect(made.get(), &BatchRunner::fileFinished, [this] { --running; });
        return made;
    }

    ScriptedPrompter boxes;
    QTemporaryDir scratch;
    QString startDir;
    QString outputDir;
    JobList queue;
    int running = 0;
    int mostAtOnce = 0;
};

} // namespace

TEST_F(RunnerOfEncoderRuns, FiveFilesTwoAtATimeAllPublished)
{
    QStringList sources;
    for (int i = 1; i <= 5; ++i)
        sources << queueWav(QStringLiteral("take%1.wav").arg(i), 1.0);
    const auto batch = runner(FailureRule::StopAtFirstFailure);
    QSignalSpy finished(batch.get(), &BatchRunner::fileFinished);
    QSignalSpy ended(batch.get(), &BatchRunner::batchFinished);

    batch->start();
    ASSERT_TRUE(ended.wait(120000));

    EXPECT_EQ(ended.at(0).at(0).toBool(), true);
    EXPECT_EQ(mostAtOnce, 2);
    ASSERT_EQ(finished.size(), 5);
    for (const QList<QVariant> &end : finished)
        EXPECT_EQ(end.at(2).value<RunResult>().outcome, RunOutcome::Done);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
    for (int i = 1; i <= 5; ++i) {
        const fixtures::DecodedAudio audio =
            fixtures::DecodeMpeg(outputDir + QStringLiteral("take%1.mp3").arg(i));
        ASSERT_TRUE(audio.ok) << i;
        EXPECT_NEAR(audio.seconds(), 1.0, 0.1);
    }
    EXPECT_EQ(StagingLeftIn(outputDir), QStringList{});
}

TEST_F(RunnerOfEncoderRuns, CancelStopsBothRunningFilesAtOnce)
{
    const QString first = queueWav(QStringLiteral("long1.wav"), 120.0);
    const QString second = queueWav(QStringLiteral("long2.wav"), 120.0);
    queueWav(QStringLiteral("never.wav"), 1.0);
    const auto batch = runner(FailureRule::GoOn);
    QSignalSpy progressed(batch.get(), &BatchRunner::fileProgressed);
    QSignalSpy finished(batch.get(), &BatchRunner::fileFinished);
    QSignalSpy ended(batch.get(), &BatchRunner::batchFinished);
    // Cancel once both encoders have reported progress.
    QSet<int> reporting;
    QObject::connect(batch.get(), &BatchRunner::fileProgressed, [&](int number) {
        reporting.insert(number);
        if (reporting.size() == 2)
            batch->cancel();
    });

    batch->start();
    ASSERT_TRUE(ended.wait(120000));

    EXPECT_EQ(ended.at(0).at(0).toBool(), false);
    ASSERT_EQ(finished.size(), 2);
    for (const QList<QVariant> &end : finished)
        EXPECT_EQ(end.at(2).value<RunResult>().outcome, RunOutcome::Cancelled);
    // Nothing was published, nothing is left half-made, every file stays queued.
    EXPECT_EQ(queue.fullPaths().size(), 3);
    EXPECT_FALSE(QFileInfo::exists(outputDir + QStringLiteral("long1.mp3")));
    EXPECT_FALSE(QFileInfo::exists(outputDir + QStringLiteral("long2.mp3")));
    EXPECT_EQ(StagingLeftIn(outputDir), QStringList{});
    EXPECT_TRUE(QFileInfo::exists(first) && QFileInfo::exists(second));
}
