/*
 * Checks the batch progress window against a real runner. BatchFormTest queues five WAV files on
 * the bed and holds chosen encoders stopped, so the set of running files is fixed at each check;
 * it then reads the form's rows, bars and labels and the main window's caption. WindowBatchTest
 * goes through RunBatchInWindow with a WindowBatch filled from the bed and records the counts and
 * rereads it reports. Because that call blocks until the batch ends, a timer drives the modal
 * window from inside it. The caption text is also checked on its own, as a static function.
 */
#include "QtPrinting.h"
#include "RunnerBed.h"
#include "batch/BatchWindow.h"
#include "batch/WindowBatch.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Returns the sorted accessible names of every progress bar below the form, so the comparison does
// not depend on the order in which widgets are made; the whole-batch bar is among them.
QStringList BarNames(const QWidget &form)
{
    QStringList names;
    for (const QProgressBar *bar : form.findChildren<QProgressBar *>())
        names.append(bar->accessibleName());
    names.sort();
    return names;
}

// Adds a main window whose caption the form rewrites while a batch runs.
class BatchFormTest : public RunnerBed {
protected:
    // Queues song1.wav to song5.wav in order, so run numbers 1 to 5 match list indexes 0 to 4.
    QStringList queueFive()
    {
        QStringList sources;
        for (int i = 1; i <= 5; ++i)
            sources.append(queueWav(QStringLiteral("song%1.wav").arg(i)));
        return sources;
    }
    // Parent of the form and owner of the caption, which is checked before, during and after a
    // batch.
    QWidget mainWindow_;
};

// A row per running file, in and out as files start and end, the caption
// naming the running files, the counter and Cancel for all.
TEST_F(BatchFormTest, RowsFollowTheRunningFilesAndCancelStopsThemAll)
{
    const QStringList sources = queueFive();
    // Holding the first three keeps numbers 1 and 2 running until they are released, and stops
    // number 3 as soon as it takes a freed place.
    held_ = {sources[0], sources[1], sources[2]};
    mainWindow_.setWindowTitle(QStringLiteral("Tonewright"));
    BatchRunner runner(queue_, factory(), 2, FailureRule::StopAtFirstFailure);
    BatchWindow form(runner, QStringLiteral("Encoding"), &mainWindow_);
    QSignalSpy ended(&runner, &BatchRunner::batchFinished);
    form.show();
    runner.start();

    // With two places and both files held, exactly two file rows plus the whole-batch bar exist.
    ASSERT_TRUE(waitUntilRunning(sources[0]) && waitUntilRunning(sources[1]));
    EXPECT_EQ(form.rowCount(), 2);
    EXPECT_EQ(BarNames(form),
              (QStringList{QStringLiteral("Progress of song1.wav"), QStringLiteral("Progress of song2.wav"),
                           QStringLiteral("Whole batch")}));
    // The caption spans the lowest to the highest running number: 1 and 2 of five give 1-2 of 5.
    EXPECT_EQ(mainWindow_.windowTitle(), QStringLiteral("Encoding 1-2 of 5"));
    EXPECT_EQ(form.doneLabel->text(), QStringLiteral("0 of 5 files done"));

    // Releasing song2 lets it finish; its place goes to song3, which is held, so the running
    // numbers become 1 and 3.
    release(sources[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.runningNumbers() == QList<int>{1, 3}; }, kWait));
    ASSERT_TRUE(waitUntilRunning(sources[2]));
    // The finished file's row is gone, not merely emptied.
    EXPECT_EQ(form.rowBar(2), nullptr);
    ASSERT_NE(form.rowBar(3), nullptr);
    EXPECT_EQ(form.rowBar(3)->accessibleName(), QStringLiteral("Progress of song3.wav"));
    EXPECT_EQ(mainWindow_.windowTitle(), QStringLiteral("Encoding 1-3 of 5"));
    EXPECT_EQ(form.doneLabel->text(), QStringLiteral("1 of 5 files done"));
    EXPECT_GT(form.overallBar->value(), 0);
    EXPECT_TRUE(form.elapsedLabel->text().startsWith(QStringLiteral("Elapsed: ")));
    EXPECT_TRUE(form.leftLabel->text().startsWith(QStringLiteral("Time left: ")));

    // Cancel stops both held encoders. The batch then ends not all done, only song2 has left the
    // queue, and the button is disabled.
    form.cancelButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, kWait));
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_EQ(form.rowCount(), 0);
    EXPECT_EQ(queue_.fullPaths(), (QStringList{sources[0], sources[2], sources[3], sources[4]}));
    EXPECT_FALSE(form.cancelButton->isEnabled());
}

// The range runs from the smallest to the largest number whatever the list's order, so {2, 7, 5}
// gives 2-7; a single number gives no range.
TEST(BatchFormCaption, NamesTheLowestAndHighestRunningFile)
{
    EXPECT_EQ(BatchWindow::caption(QStringLiteral("Encoding"), {1, 2}, 5),
              QStringLiteral("Encoding 1-2 of 5"));
    EXPECT_EQ(BatchWindow::caption(QStringLiteral("Decoding"), {4}, 5), QStringLiteral("Decoding 4 of 5"));
    EXPECT_EQ(BatchWindow::caption(QStringLiteral("Converting"), {2, 7, 5}, 9),
              QStringLiteral("Converting 2-7 of 9"));
}

class WindowBatchTest : public BatchFormTest {
protected:
    // Fills a WindowBatch from the bed: the same queue and factory, and two files at once.
    // showCount records each remaining count and rereadSources counts its calls.
    WindowBatch batch()
    {
        WindowBatch batch;
        batch.verb = QStringLiteral("Encoding");
        batch.queue = &queue_;
        batch.mainWindow = &mainWindow_;
        batch.filesAtOnce = 2;
        batch.makeRun = factory();
        batch.showCount = [this](int left) { counts_.append(left); };
        batch.rereadSources = [this] { ++rereads_; };
        return batch;
    }
    QList<int> counts_;
    int rereads_ = 0;
};

// The modal window while two run: the caption counts them; its Cancel ends
// the batch with "Encoding Canceled" and puts the caption back.
TEST_F(WindowBatchTest, CancelInTheModalWindowEndsTheBatchCanceled)
{
    const QStringList sources = queueFive();
    held_ = {sources[0], sources[1]};
    mainWindow_.setWindowTitle(QStringLiteral("Tonewright"));
    mainWindow_.show();
    QString captionWhileRunning;
    QStringList barsWhileRunning;
    bool modal = false;
    QTimer watch;
    // RunBatchInWindow blocks inside the modal window, so this 20 ms timer polls from within that
    // event loop. Once the form is the active modal widget and both held encoders run, it stops
    // itself, records the state once and clicks Cancel.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *form = qobject_cast<BatchWindow *>(QApplication::activeModalWidget());
        if (!form || !runOf(sources[1]) || !runOf(sources[1])->processRunning()
            || !runOf(sources[0])->processRunning())
            return;
        watch.stop();
        modal = form->isModal();
        captionWhileRunning = mainWindow_.windowTitle();
        barsWhileRunning = BarNames(*form);
        form->cancelButton->click();
    });
    watch.start(20);

    // A cancelled batch returns false. Afterwards one box says Encoding Canceled, the caption is
    // back, all five files stay queued and no output or staging directory remains.
    EXPECT_FALSE(RunBatchInWindow(batch()));
    EXPECT_TRUE(modal);
    EXPECT_EQ(captionWhileRunning, QStringLiteral("Encoding 1-2 of 5"));
    EXPECT_EQ(barsWhileRunning.size(), 3);
    EXPECT_EQ(boxes_.texts(), QStringList{QStringLiteral("Encoding Canceled")});
    EXPECT_EQ(mainWindow_.windowTitle(), QStringLiteral("Tonewright"));
    EXPECT_EQ(queue_.count(), 5);
    EXPECT_EQ(rereads_, 1);
    EXPECT_TRUE(outputEntries().isEmpty());
}

TEST_F(WindowBatchTest, EveryFileDoneEndsWithDone)
{
    const QStringList sources = queueFive();
    mainWindow_.setWindowTitle(QStringLiteral("Tonewright"));
    EXPECT_TRUE(RunBatchInWindow(batch()));
    EXPECT_EQ(boxes_.texts(), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_TRUE(queue_.isEmpty());
    // There is one report per finished file of how many are left: five files give 4, 3, 2, 1, 0.
    EXPECT_EQ(counts_, (QList<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(mainWindow_.windowTitle(), QStringLiteral("Tonewright"));
    EXPECT_EQ(rereads_, 1);
    for (const QString &source : sources)
        EXPECT_TRUE(QFileInfo::exists(outputOf(source))) << source.toStdString();
}

} // namespace
