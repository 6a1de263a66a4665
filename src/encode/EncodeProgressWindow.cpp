#include "encode/EncodeProgressWindow.h"

#include "encode/core/EncodeRun.h"
#include "ui/PathLabel.h"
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

    GroupBox1 = new QGroupBox(QStringLiteral("Source : "), this);
    Label1 = new QLabel(QStringLiteral("Encoding:"), GroupBox1);
    encinfile = MakeFixedPathLabel(QStringLiteral("Source file"), GroupBox1);
    auto *sourceRow = new QHBoxLayout(GroupBox1);
    sourceRow->addWidget(Label1);
    sourceRow->addWidget(encinfile);

    GroupBox2 = new QGroupBox(QStringLiteral("Output : "), this);
    Label3 = new QLabel(QStringLiteral("Target:"), GroupBox2);
    encoutfile = MakeFixedPathLabel(QStringLiteral("Target file"), GroupBox2);
    auto *targetRow = new QHBoxLayout(GroupBox2);
    targetRow->addWidget(Label3);
    targetRow->addWidget(encoutfile);

    EncProgress = new QProgressBar(this);
    EncProgress->setRange(0, 100);
    EncProgress->setValue(0);
    EncProgress->setAccessibleName(QStringLiteral("Encoding progress"));
    EncCancel = new QPushButton(QStringLiteral("Cancel"), this);
    EncCancel->setFlat(true);
    EncCancel->setAutoDefault(false);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(EncProgress, 1);
    bottomRow->addWidget(EncCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(bottomRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    encinfile->installEventFilter(this);
    encoutfile->installEventFilter(this);
    connect(EncCancel, &QPushButton::clicked, this, &EncodeProgressWindow::onCancel);
}

EncodeProgressWindow::~EncodeProgressWindow() = default;

void EncodeProgressWindow::follow(EncodeRun *run, bool modal)
{
    run_ = run;
    encinfile->setText(run->source());
    encoutfile->setText(run->output());
    adjustSize();
    centreOverTarget();
    if (modal)
        setWindowModality(Qt::ApplicationModal);
    connect(run, &EncodeRun::encoderStarting, this, [this] { show(); });
    connect(run, &FileRun::progressed, this, &EncodeProgressWindow::showProgress);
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

void EncodeProgressWindow::onSourceHover()
{
    encinfile->setToolTip(encinfile->text());
}

void EncodeProgressWindow::onTargetHover()
{
    encoutfile->setToolTip(encoutfile->text());
}

void EncodeProgressWindow::onCancel()
{
    if (run_)
        run_->cancel();
}

void EncodeProgressWindow::showProgress(qint64 done, qint64 total)
{
    EncProgress->setMaximum(ClampToInt(total));
    EncProgress->setValue(std::clamp(ClampToInt(done), EncProgress->minimum(), EncProgress->maximum()));
    // Let the bar repaint at once while the encoder reads its source.
    if (run_ && run_->encoder() && run_->encoder()->progressInSourceKB)
        QCoreApplication::processEvents();
}

void EncodeProgressWindow::finish()
{
    if (closed_)
        return;
    closed_ = true;
    accept();
}

bool EncodeProgressWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == encinfile)
            onSourceHover();
        else if (watched == encoutfile)
            onTargetHover();
    }
    return QDialog::eventFilter(watched, event);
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
    if (closed_)
        QDialog::reject();
}
