/*
 * Exercises BatchRunner end to end on the bed, with real encoder runs. BatchRunnerTest builds the
 * runner with spies on its four signals and a removal hook that logs each removed path with the
 * queue as it stood then; a slot also tracks the most files seen running at once. Tests hold
 * chosen encoders stopped to pin which files are mid-work, then release them and wait for
 * batchFinished. They check start order, outcomes, queue contents, the boxes shown by the scripted
 * prompter, and outputs decoded as MPEG.
 */
#include "QtPrinting.h"
#include "RunnerBed.h"

#include <QSignalSpy>

namespace {

using Box = ScriptedPrompter::Box;
using Kind = ScriptedPrompter::Kind;

// Collects the first argument, the run number, of each recorded signal in emission order.
QList<int> Numbers(const QSignalSpy &spy)
{
    QList<int> numbers;
    for (const QList<QVariant> &call : spy)
        numbers.append(call.at(0).toInt());
    return numbers;
}

// Returns the outcome in the third argument's RunResult of the fileFinished call with this number.
// A number that never finished adds a test failure and yields Failed, so the test goes on.
RunOutcome OutcomeOf(const QSignalSpy &finished, int number)
{
    for (const QList<QVariant> &call : finished)
        if (call.at(0).toInt() == number)
            return call.at(2).value<RunResult>().outcome;
    ADD_FAILURE() << "file " << number << " did not finish";
    return RunOutcome::Failed;
}

// An output counts as encoded only if decoding yields at least one frame; mere existence would
// also pass for an old or foreign file.
bool IsMp3(const QString &path)
{
    return fixtures::DecodeMpeg(path).frames > 0;
}

class BatchRunnerTest : public RunnerBed {
protected:
    // Call this only after queueing and setting held_, since the factory reads held_ as each run
    // is made.
    void makeRunner(int filesAtOnce, FailureRule rule)
    {
        runner_ = std::make_unique<BatchRunner>(queue_, factory(), filesAtOnce, rule);
        // The hook runs before the entry leaves, so each snapshot still contains the path being
        // removed.
        runner_->setBeforeRemoval([this](const QString &path, const RunResult &) {
            removals_.append(path);
            queueAtRemoval_.append(queue_.fullPaths());
        });
        started_ = std::make_unique<QSignalSpy>(runner_.get(), &BatchRunner::fileStarted);
        progressed_ = std::make_unique<QSignalSpy>(runner_.get(), &BatchRunner::fileProgressed);
        finished_ = std::make_unique<QSignalSpy>(runner_.get(), &BatchRunner::fileFinished);
        ended_ = std::make_unique<QSignalSpy>(runner_.get(), &BatchRunner::batchFinished);
        // Samples the running count at every start; the tests compare the peak with filesAtOnce.
        QObject::connect(runner_.get(), &BatchRunner::fileStarted, [this] {
            mostAtOnce_ = std::max(mostAtOnce_, int(runner_->runningNumbers().size()));
        });
    }
    bool waitForEnd()
    {
        return QTest::qWaitFor([&] { return ended_->count() == 1; }, kWait);
    }
    // The single batchFinished call's first argument, true when the batch ended with every file
    // done.
    bool allDone() const { return ended_->at(0).at(0).toBool(); }

    std::unique_ptr<BatchRunner> runner_;
    std::unique_ptr<QSignalSpy> started_, progressed_, finished_, ended_;
    QStringList removals_;
    QList<QStringList> queueAtRemoval_;
    int mostAtOnce_ = 0;
};

TEST_F(BatchRunnerTest, TwoAtOnceWorkOffFiveFilesInTheirOrder)
{
    QStringList sources;
    for (int i = 1; i <= 5; ++i)
        sources.append(queueWav(QStringLiteral("song%1.wav").arg(i)));
    held_ = {sources[0], sources[1]};
    makeRunner(2, FailureRule::StopAtFirstFailure);
    runner_->start();
    EXPECT_EQ(started_->count(), 0) << "nothing starts from inside start()";

    // Both held mid-work: the third waits for a free place.
    ASSERT_TRUE(waitUntilRunning(sources[0]) && waitUntilRunning(sources[1]));
    EXPECT_EQ(runner_->runningNumbers(), (QList<int>{1, 2}));
    EXPECT_EQ(Numbers(*started_), (QList<int>{1, 2}));
    // Once released, both finish and free their places for numbers 3, 4 and 5, which are not held.
    release(sources[0]);
    release(sources[1]);

    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(allDone());
    EXPECT_EQ(Numbers(*started_), (QList<int>{1, 2, 3, 4, 5}));
    // fileStarted's second argument is the source path, so the third start is song3's.
    EXPECT_EQ(started_->at(2).at(1).toString(), sources[2]);
    EXPECT_EQ(mostAtOnce_, 2);
    EXPECT_EQ(runner_->doneCount(), 5);
    EXPECT_TRUE(queue_.isEmpty());
    for (const QString &source : sources)
        EXPECT_TRUE(IsMp3(outputOf(source))) << source.toStdString();
    // Exactly five entries means every staging directory was removed after its rename.
    EXPECT_EQ(outputEntries().size(), 5) << "no staging directory is left";
    EXPECT_FALSE(progressed_->isEmpty());
    EXPECT_TRUE(boxes_.boxes().isEmpty());
}

// An entry leaves the queue as its own file is done, wherever it stands,
// just after the removal hook saw it still queued.
TEST_F(BatchRunnerTest, EntriesLeaveTheQueueAsTheirFilesAreDone)
{
    // With a.wav held, b.wav and then c.wav pass through the second place, so they finish first
    // and leave out of queue order.
    const QString first = queueWav(QStringLiteral("a.wav"));
    const QString second = queueWav(QStringLiteral("b.wav"));
    const QString third = queueWav(QStringLiteral("c.wav"));
    held_ = {first};
    makeRunner(2, FailureRule::StopAtFirstFailure);
    runner_->start();

    // The second and then the third end while the first is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_->count() == 2; }, kWait));
    EXPECT_EQ(queue_.fullPaths(), QStringList{first});
    EXPECT_TRUE(runOf(first)->processRunning());
    release(first);

    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(allDone());
    EXPECT_EQ(removals_, (QStringList{second, third, first}));
    // Each snapshot is the queue just before that removal: b leaves from a, b, c; c from a, c; and
    // a last from a alone.
    EXPECT_EQ(queueAtRemoval_, (QList<QStringList>{{first, second, third}, {first, third}, {first}}));
    EXPECT_TRUE(queue_.isEmpty());
}

// One of two running files fails: the other finishes and is kept either way;
// stopping at the first failure starts no further file, going on tries all.
class FailureWhileTwoRun : public BatchRunnerTest, public ::testing::WithParamInterface<FailureRule> {};

// broken.wav is number 1 and fails quickly; running.wav, number 2, is held, so the failure happens
// while two files run.
TEST_P(FailureWhileTwoRun, TheOtherRunningFileFinishes)
{
    const QString broken = queueBroken(QStringLiteral("broken.wav"));
    const QString running = queueWav(QStringLiteral("running.wav"));
    const QString later1 = queueWav(QStringLiteral("later1.wav"));
    const QString later2 = queueWav(QStringLiteral("later2.wav"));
    held_ = {running};
    makeRunner(2, GetParam());
    runner_->start();

    // The first finish must be the broken file's, since the only other running file is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_->count() == 1; }, kWait));
    EXPECT_EQ(OutcomeOf(*finished_, 1), RunOutcome::Failed);
    ASSERT_EQ(boxes_.boxes().size(), 1);
    EXPECT_EQ(boxes_.boxes().at(0).kind, Kind::Error);
    // Only the prefix is checked: the box begins with FailureText for the source with an empty
    // reason, and whatever follows is not compared.
    EXPECT_TRUE(boxes_.boxes().at(0).text.startsWith(PluggerRun::FailureText(broken, {})))
        << boxes_.boxes().at(0).text.toStdString();
    const bool stops = GetParam() == FailureRule::StopAtFirstFailure;
    // When stopping, no file starts after the failure; when going on, number 3 has taken the freed
    // place by now.
    EXPECT_EQ(Numbers(*started_), stops ? (QList<int>{1, 2}) : (QList<int>{1, 2, 3}));
    // Going on, the files after it are worked off while the held one still runs.
    if (!stops)
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished_->count() == 3; }, kWait));
    // The held file is still mid-work under either rule.
    EXPECT_TRUE(runOf(running)->processRunning());
    release(running);

    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(allDone());
    EXPECT_EQ(OutcomeOf(*finished_, 2), RunOutcome::Done);
    EXPECT_TRUE(IsMp3(outputOf(running)));
    EXPECT_EQ(QFileInfo::exists(outputOf(later1)), !stops);
    EXPECT_EQ(QFileInfo::exists(outputOf(later2)), !stops);
    // When stopping, the unstarted later files stay queued behind the broken one; when going on,
    // only the broken entry stays.
    EXPECT_EQ(queue_.fullPaths(), stops ? (QStringList{broken, later1, later2}) : (QStringList{broken}));
    // When going on, both later files are removed before the held one, which is released last.
    EXPECT_EQ(removals_, stops ? (QStringList{running}) : (QStringList{later1, later2, running}));
}

// Names each instance after its rule, so the instance names end in GoOn or StopAtFirstFailure.
INSTANTIATE_TEST_SUITE_P(Rules, FailureWhileTwoRun,
                         ::testing::Values(FailureRule::StopAtFirstFailure, FailureRule::GoOn),
                         [](const auto &info) {
                             return info.param == FailureRule::GoOn ? std::string("GoOn")
                                                                    : std::string("StopAtFirstFailure");
                         });

// Going on, every file is tried: the failed entries stay queued in their
// order, each with its box, and the others leave.
TEST_F(BatchRunnerTest, GoingOnTriesEveryFileAndKeepsTheFailedQueued)
{
    // Nothing is held; files 2 and 4 contain bytes that are no WAV data, so their encoders fail.
    const QString first = queueWav(QStringLiteral("1.wav"));
    const QString broken2 = queueBroken(QStringLiteral("2.wav"));
    const QString third = queueWav(QStringLiteral("3.wav"));
    const QString broken4 = queueBroken(QStringLiteral("4.wav"));
    const QString fifth = queueWav(QStringLiteral("5.wav"));
    makeRunner(2, FailureRule::GoOn);
    runner_->start();

    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(allDone());
    EXPECT_EQ(started_->count(), 5);
    EXPECT_EQ(queue_.fullPaths(), (QStringList{broken2, broken4}));
    // One error box is shown per failed file.
    EXPECT_EQ(boxes_.texts(Kind::Error).size(), 2);
    EXPECT_EQ(runner_->doneCount(), 3);
    for (const QString &source : {first, third, fifth})
        EXPECT_TRUE(IsMp3(outputOf(source))) << source.toStdString();
}

TEST_F(BatchRunnerTest, CancelStopsBothRunningFilesAndStartsNoOther)
{
    QStringList sources;
    for (int i = 1; i <= 4; ++i)
        sources.append(queueWav(QStringLiteral("song%1.wav").arg(i)));
    held_ = {sources[0], sources[1]};
    makeRunner(2, FailureRule::StopAtFirstFailure);
    runner_->start();
    ASSERT_TRUE(waitUntilRunning(sources[0]) && waitUntilRunning(sources[1]));

    // Cancel comes while both files are held stopped: both report Cancelled rather than Failed,
    // and nothing else starts.
    runner_->cancel();
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(allDone());
    EXPECT_EQ(Numbers(*started_), (QList<int>{1, 2}));
    EXPECT_EQ(OutcomeOf(*finished_, 1), RunOutcome::Cancelled);
    EXPECT_EQ(OutcomeOf(*finished_, 2), RunOutcome::Cancelled);
    // No entry leaves on cancel, so all four stay in order and the removal hook never ran.
    EXPECT_EQ(queue_.fullPaths(), sources);
    EXPECT_TRUE(removals_.isEmpty());
    EXPECT_TRUE(outputEntries().isEmpty()) << "nothing published, no staging directory left";
    EXPECT_TRUE(boxes_.boxes().isEmpty());
}

// A question waits in its box while the other file's encoder works on, to its
// end; the file asked about goes on after the Yes.
TEST_F(BatchRunnerTest, TheOtherFileProgressesWhileAQuestionIsOpen)
{
    // asking.wav's output already exists, so its run asks before encoding; other.wav stays held
    // until the box opens.
    const QString asking = queueWav(QStringLiteral("asking.wav"));
    const QString other = queueWav(QStringLiteral("other.wav"));
    ASSERT_TRUE(fixtures::WriteBytes(outputOf(asking), "old"));
    held_ = {other};
    makeRunner(2, FailureRule::StopAtFirstFailure);
    bool otherEndedWhileOpen = false;
    boxes_.answerConfirm(true);
    // The prompter calls this as a box opens. Waiting here, with the question still unanswered,
    // proves the other file can run to its end meanwhile.
    boxes_.onBox([&](const Box &box) {
        if (box.kind != Kind::Confirm)
            return;
        release(other);
        otherEndedWhileOpen = QTest::qWaitFor([&] { return finished_->count() == 1; }, kWait);
    });
    runner_->start();

    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(otherEndedWhileOpen);
    EXPECT_EQ(boxes_.texts(), QStringList{PluggerRun::OverwriteQuestion(outputOf(asking))});
    ASSERT_EQ(finished_->count(), 2);
    // The other file, number 2, finishes first even though it started second.
    EXPECT_EQ(finished_->at(0).at(0).toInt(), 2);
    bool progressedOther = false;
    for (const QList<QVariant> &call : *progressed_)
        progressedOther = progressedOther || call.at(0).toInt() == 2;
    EXPECT_TRUE(progressedOther);
    EXPECT_TRUE(allDone());
    EXPECT_TRUE(IsMp3(outputOf(asking)));
    EXPECT_TRUE(IsMp3(outputOf(other)));
}

// Questions of files running at once come one at a time, in the order asked.
TEST_F(BatchRunnerTest, QuestionsComeOneAtATime)
{
    // Both outputs exist, so both runs ask; no Yes is scripted, and the KeptExisting outcome shows
    // the answer was No.
    const QString first = queueWav(QStringLiteral("first.wav"));
    const QString second = queueWav(QStringLiteral("second.wav"));
    ASSERT_TRUE(fixtures::WriteBytes(outputOf(first), "old"));
    ASSERT_TRUE(fixtures::WriteBytes(outputOf(second), "old"));
    makeRunner(2, FailureRule::StopAtFirstFailure);
    int open = 0;
    int mostOpen = 0;
    bool secondWaited = false;
    // open counts boxes inside this callback, so a box opening within another would raise mostOpen
    // above 1.
    boxes_.onBox([&](const Box &) {
        mostOpen = std::max(mostOpen, ++open);
        // The second file asks while the first box is open, and waits.
        if (boxes_.boxes().size() == 1)
            secondWaited = QTest::qWaitFor([&] { return runner_->questions().waiting() == 1; }, kWait);
        --open;
    });
    runner_->start();

    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(secondWaited);
    EXPECT_EQ(mostOpen, 1);
    EXPECT_EQ(boxes_.texts(),
              (QStringList{PluggerRun::OverwriteQuestion(outputOf(first)),
                           PluggerRun::OverwriteQuestion(outputOf(second))}));
    // No kept the old files, and kept files count as done.
    EXPECT_TRUE(allDone());
    // No keeps the existing file, and that counts as done, so the entry leaves the queue.
    EXPECT_EQ(OutcomeOf(*finished_, 1), RunOutcome::KeptExisting);
    EXPECT_TRUE(queue_.isEmpty());
}

// A cancel while a question is open answers it No and closes its box.
TEST_F(BatchRunnerTest, CancelClosesTheOpenQuestion)
{
    const QString asking = queueWav(QStringLiteral("asking.wav"));
    const QString other = queueWav(QStringLiteral("other.wav"));
    ASSERT_TRUE(fixtures::WriteBytes(outputOf(asking), "old"));
    held_ = {other};
    makeRunner(2, FailureRule::StopAtFirstFailure);
    boxes_.answerConfirm(true); // the user would say Yes, but the cancel comes first
    // Cancelling inside the open box withdraws the question: its box is dismissed and it is
    // answered No, so the scripted Yes never applies.
    boxes_.onBox([&](const Box &) {
        ASSERT_TRUE(waitUntilRunning(other));
        runner_->cancel();
    });
    runner_->start();

    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(allDone());
    EXPECT_EQ(boxes_.dismissed().size(), 1);
    EXPECT_EQ(OutcomeOf(*finished_, 1), RunOutcome::Cancelled);
    EXPECT_EQ(OutcomeOf(*finished_, 2), RunOutcome::Cancelled);
    // The old bytes are still there, so no rename replaced the output.
    QFile kept(outputOf(asking));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    // Both cancelled files stay queued.
    EXPECT_EQ(queue_.count(), 2);
}

// Two sources of one name from two directories have one output: the second
// waits until the first has ended (the file after it goes ahead meanwhile),
// then asks about the file the first published.
TEST_F(BatchRunnerTest, TwoOutputsOfOneNameNeverRunAtOnce)
{
    // fromA and fromB both map to outputs/song.mp3. fromA is held, so fromB (number 2) waits while
    // other (number 3) runs.
    const QString fromA = queueWav(QStringLiteral("song.wav"), QStringLiteral("a"));
    const QString fromB = queueWav(QStringLiteral("song.wav"), QStringLiteral("b"));
    const QString other = queueWav(QStringLiteral("other.wav"));
    held_ = {fromA};
    makeRunner(2, FailureRule::StopAtFirstFailure);
    runner_->start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_->count() == 1; }, kWait));
    // The start order 1, 3 shows number 2 was skipped while its output was in use; it was not
    // failed.
    EXPECT_EQ(Numbers(*started_), (QList<int>{1, 3}));
    EXPECT_EQ(runner_->runningNumbers(), QList<int>{1});
    release(fromA);

    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(Numbers(*started_), (QList<int>{1, 3, 2}));
    // When fromB runs, fromA has already published song.mp3, so fromB asks; answered No, it keeps
    // that file.
    EXPECT_EQ(boxes_.texts(), QStringList{PluggerRun::OverwriteQuestion(outputOf(fromB))});
    EXPECT_EQ(OutcomeOf(*finished_, 2), RunOutcome::KeptExisting);
    EXPECT_TRUE(allDone());
    EXPECT_EQ(removals_, (QStringList{other, fromA, fromB}));
}

// Even with nothing to do, batchFinished comes from the event loop and not from inside start().
TEST_F(BatchRunnerTest, AnEmptyQueueEndsAllDoneFromTheEventLoop)
{
    makeRunner(2, FailureRule::StopAtFirstFailure);
    runner_->start();
    EXPECT_EQ(ended_->count(), 0);
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(allDone());
    EXPECT_EQ(started_->count(), 0);
}

} // namespace
