/*
 * Shows one DecodeRun at a time in a modal progress window and owns the engine used for previews.
 * follow wires the run's signals: the window appears when decoding begins, the bar tracks
 * progress, it hides when decoding ends, and it lets go of the run once the run finishes or is
 * destroyed. previewCommand turns a command into engine calls through PlanPreviewCommand and keeps
 * engineHasInput_ and previewPaused in step with the engine. A decode first stops any preview.
 * Cancel and Esc reach the run's cancel only while a run is followed.
 */
#include "decode/DecodeProgressWindow.h"

#include "decode/core/DecodeRun.h"
#include "decode/core/PreviewPlan.h"
#include "decode/sound/SinkOutputs.h"
#include "ui/PathLabel.h"
#include "ui/RunProgressPanel.h"
#include "ui/WindowPlacement.h"
#include "ui/core/ApplicationTitle.h"
#include "ui/core/Prompter.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

DecodeProgressWindow::DecodeProgressWindow(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DecForm"));
    setWindowTitle(QStringLiteral("Decoding..."));
    setModal(true);

    panel_ = BuildRunProgressPanel(this, QStringLiteral("Decoding :"), QStringLiteral("Decoding progress"));

    connect(panel_.cancel, &QPushButton::clicked, this, &DecodeProgressWindow::onCancel);

    QString why;
    // Without an engine, previewCommand returns at once, so previews are ignored; decodes go
    // through their run.
    engine_ = DecodeEngine::create(&why, MakeSinkOutputs());
    if (!engine_) {
        prompter().error(QStringLiteral("Cannot Start Xaudio Player\r") + why);
        return;
    }
    engine_->priority(2);
    connect(engine_.get(), &DecodeEngine::notifyPlayerState, this, &DecodeProgressWindow::onPreviewState);
    connect(engine_.get(), &DecodeEngine::notifyError, this, &DecodeProgressWindow::onPreviewError);
}

// The engine goes first: its sound output must end before the application does.
DecodeProgressWindow::~DecodeProgressWindow()
{
    engine_.reset();
}

void DecodeProgressWindow::follow(DecodeRun *run)
{
    Q_ASSERT(QThread::currentThread() == thread());
    decodeActive = true;
    SetApplicationTitle(QStringLiteral("Decoding"));
    // Stops the preview before run_ is set and the run is wired, so the engine holds no preview
    // input while the decode starts.
    stopPreview();
    run_ = run;
    // Shows the window only once the run reports that decoding began, so nothing the run asks
    // before then sits behind it.
    connect(run, &DecodeRun::decodingBegan, this, [this, run] {
        showPaths(run->shownSource(), run->output());
        centreOverMainWindow();
        show(); // modal
    });
    connect(run, &FileRun::progressed, this, &DecodeProgressWindow::showProgress);
    connect(run, &DecodeRun::decodingEnded, this, [this] {
        panel_.bar->setValue(0);
        hide(); // before any box about the decode
    });
    // Disconnects everything from the run to this window, so a finished run's later signals no
    // longer reach it; clearing run_ makes Cancel do nothing afterwards.
    const auto letGo = [this, run] {
        hide();
        disconnect(run, nullptr, this, nullptr);
        run_ = nullptr;
        decodeActive = false;
    };
    connect(run, &FileRun::finished, this, letGo);
    // Resets the window only when run_ no longer points to a run. That happens when the run is
    // destroyed without finishing, since letGo would otherwise have removed this connection.
    connect(run, &QObject::destroyed, this, [this] {
        if (run_.isNull()) {
            hide();
            decodeActive = false;
        }
    });
    // Emitted after all connections are made, so listeners see a window that already follows the
    // run.
    emit runStarting(run);
}

// A decode ends any preview first, as it always took the engine over.
void DecodeProgressWindow::stopPreview()
{
    previewPaused = false;
    // Clears previewPaused even without an engine or input, so the next Play starts afresh.
    if (!engine_ || !engineHasInput_)
        return;
    engine_->stop();
    engine_->inputClose();
    engineHasInput_ = false;
}

void DecodeProgressWindow::previewCommand(const QString &FileName, const QString &Command)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!engine_)
        return;
    // The plan depends on previewPaused and engineHasInput_, so each engine call below must keep
    // both true to the engine.
    const PreviewPlan plan = PlanPreviewCommand(Command, previewPaused, engineHasInput_);
    for (const EngineCall call : plan.calls) {
        switch (call) {
        case EngineCall::InputOpen:
            engine_->inputOpen(FileName);
            engineHasInput_ = true;
            previewFile_ = FileName;
            break;
        case EngineCall::Play:
            engine_->play();
            break;
        case EngineCall::Pause:
            engine_->pause();
            break;
        case EngineCall::Stop:
            engine_->stop();
            break;
        case EngineCall::InputClose:
            engine_->inputClose();
            engineHasInput_ = false;
            break;
        }
    }
    // Set after every planned call has been made.
    previewPaused = plan.pausedAfter;
}

void DecodeProgressWindow::onPreviewState(int State)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (State != DecodeEngine::StateEndOfInput)
        return;
    // Closes the finished input, so the next Play opens its file again.
    engine_->inputClose();
    engineHasInput_ = false;
    previewPaused = false; // the next Play of a preview plays again
}

void DecodeProgressWindow::showProgress(qint64 done, qint64 total)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The bar counts in int: halve both until the range fits.
    while (total > qint64(std::numeric_limits<int>::max())) {
        total >>= 1;
        done >>= 1;
    }
    panel_.bar->setMaximum(int(total));
    // The clamp keeps a negative or overshooting done within the bar's range.
    panel_.bar->setValue(int(std::clamp<qint64>(done, 0, total)));
}

// A preview that cannot sound stays silent. One whose file cannot be read
// says so; the engine then holds no input, so the next Play opens its file.
void DecodeProgressWindow::onPreviewError(DecodeEngine::Failure failure, const QString &reason)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (failure != DecodeEngine::Failure::Input)
        return;
    engineHasInput_ = false;
    previewPaused = false;
    prompter().error(QStringLiteral("The MP3 preview failed\r") + previewFile_ + QStringLiteral(": ")
                     + reason);
}

void DecodeProgressWindow::onCancel()
{
    // Without a followed run, Cancel does nothing.
    if (run_)
        run_->cancel();
}

void DecodeProgressWindow::reject()
{
    // QDialog::reject is not called, so Esc never hides the window itself; only the run's end
    // does.
    onCancel();
}

void DecodeProgressWindow::closeEvent(QCloseEvent *event)
{
    // Only the run's end closes the window.
    event->ignore();
}

void DecodeProgressWindow::showEvent(QShowEvent *event)
{
    // The frame is known now: centre again with the final outer size.
    centreOverMainWindow();
    QDialog::showEvent(event);
}

void DecodeProgressWindow::showPaths(const QString &in, const QString &out)
{
    panel_.source->setText(in);
    panel_.target->setText(out);
}

void DecodeProgressWindow::centreOverMainWindow()
{
    CentreOver(this, parentWidget());
}
