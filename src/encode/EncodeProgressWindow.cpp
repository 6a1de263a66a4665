/*
 * A dialog that follows one EncodeRun. follow() fills in the source and output labels, centres the
 * dialog and connects it to the run's signals. The dialog shows when the encoder starts and moves
 * its bar on each progress signal. It closes through finish() on either publishing or finished.
 * closed_ gates closeEvent and reject, so only finish() lets the dialog go away. Cancel only
 * forwards to the run.
 */
#include "encode/EncodeProgressWindow.h"

#include "encode/core/EncodeRun.h"
#include "ui/PathLabel.h"
#include "ui/RunProgressPanel.h"
#include "ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Saturates a qint64 to the int range that QProgressBar takes; 3,000,000,000 becomes 2147483647.
int ClampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace

EncodeProgressWindow::EncodeProgressWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("EncForm"));
    setWindowTitle(QStringLiteral("Encoding..."));

    panel_ = BuildRunProgressPanel(this, QStringLiteral("Encoding:"), QStringLiteral("Encoding progress"));

    connect(panel_.cancel, &QPushButton::clicked, this, &EncodeProgressWindow::onCancel);
}

EncodeProgressWindow::~EncodeProgressWindow() = default;

void EncodeProgressWindow::follow(EncodeRun *run, bool modal)
{
    run_ = run;
    panel_.source->setText(run->source());
    panel_.target->setText(run->output());
    adjustSize();
    centreOverTarget();
    // Modality is set before the dialog is shown, so it applies when encoderStarting calls show().
    if (modal)
        setWindowModality(Qt::ApplicationModal);
    connect(run, &EncodeRun::encoderStarting, this, [this] { show(); });
    connect(run, &FileRun::progressed, this, &EncodeProgressWindow::showProgress);
    // Both publishing and finished lead to finish(); closed_ turns the second call into a no-op.
    connect(run, &EncodeRun::publishing, this, &EncodeProgressWindow::finish);
    connect(run, &FileRun::finished, this, &EncodeProgressWindow::finish);
}

void EncodeProgressWindow::placeOver(QWidget *window)
{
    placeOver_ = window;
    centreOverTarget();
}

void EncodeProgressWindow::centreOverTarget()
{
    CentreOver(this, placeOver_);
}

void EncodeProgressWindow::showEvent(QShowEvent *event)
{
    // The frame is known now: centre again with the final outer size.
    centreOverTarget();
    QDialog::showEvent(event);
}


void EncodeProgressWindow::onCancel()
{
    if (run_)
        run_->cancel();
}

void EncodeProgressWindow::showProgress(qint64 done, qint64 total)
{
    // The maximum is set before the value, and the value is clamped into the bar's range: done 120
    // with total 100 shows 100 rather than being ignored as out of range.
    panel_.bar->setMaximum(ClampToInt(total));
    panel_.bar->setValue(std::clamp(ClampToInt(done), panel_.bar->minimum(), panel_.bar->maximum()));
    // Let the bar repaint at once while the encoder reads its source.
    if (run_ && run_->encoder() && run_->encoder()->progressInSourceKB)
        QCoreApplication::processEvents();
}

void EncodeProgressWindow::finish()
{
    if (closed_)
        return;
    // Set before accept(), so any later close or Escape is let through.
    closed_ = true;
    accept();
}


void EncodeProgressWindow::closeEvent(QCloseEvent *event)
{
    // Only the end of the run closes the window; Cancel asks the runner to stop.
    if (closed_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void EncodeProgressWindow::reject()
{
    // While closed_ is false, reject (Escape) is swallowed and the dialog stays open.
    if (closed_)
        QDialog::reject();
}
