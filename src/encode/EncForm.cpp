/*
 * Builds and runs the modal progress dialog of one encoder run. The ConsoleRunner's signals are
 * handled here: lines move the bar and may mark a failure, an error names the program, and OnDone
 * either finishes the run or, when an expectation is set, queues an output check whose verdict
 * finishes it. failed_, cancelled_ and failure_ gather the result that outcome() reports. Finish
 * sets finished_ and accepts; until then, close requests and Escape are ignored.
 */
#include "encode/EncForm.h"

#include "encode/core/BackgroundOutputCheck.h"
#include "encode/core/ConsoleRunner.h"
#include "encode/core/EncodeFailure.h"
#include "encode/core/EncoderLineRules.h"
#include "ui/PathLabel.h"
#include "ui/WindowPlacement.h"
#include "ui/core/Prompter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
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


// Saturates a 64-bit value into int range for QProgressBar. For example, 3000000000 becomes
// 2147483647 instead of wrapping.
int ClampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}


} // namespace

TEncForm::TEncForm(QWidget *parent)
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
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    EncStart = new ConsoleRunner(this);
    check_ = new BackgroundOutputCheck(this);
    connect(check_, &BackgroundOutputCheck::finished, this, &TEncForm::CheckFinished);

    // Mouse events on both path labels reach eventFilter, which copies each label's text into its
    // tooltip.
    encinfile->installEventFilter(this);
    encoutfile->installEventFilter(this);
    connect(EncCancel, &QPushButton::clicked, this, &TEncForm::EncCancelClick);
    connect(EncStart, &ConsoleRunner::OnStart, this, &TEncForm::EncStartStart);
    connect(EncStart, &ConsoleRunner::OnLine, this, &TEncForm::EncStartLine);
    connect(EncStart, &ConsoleRunner::OnError, this, &TEncForm::EncStartError);
    connect(EncStart, &ConsoleRunner::OnDone, this, &TEncForm::EncStartDone);
}

TEncForm::~TEncForm() = default;

void TEncForm::StartAndWait()
{
    EncStart->Start();
    // exec runs only while the run is unfinished; Finish's accept ends that modal loop.
    if (!finished_)
        exec();
}

void TEncForm::PlaceOver(QWidget *window)
{
    placeOver_ = window;
    CentreOverTarget();
}

void TEncForm::CentreOverTarget()
{
    CentreOver(this, placeOver_);
}

void TEncForm::showEvent(QShowEvent *event)
{
    // The frame is known now: centre again with the final outer size.
    CentreOverTarget();
    QDialog::showEvent(event);
}

void TEncForm::encinfileMouseMove()
{
    encinfile->setToolTip(encinfile->text());
}

void TEncForm::encoutfileMouseMove()
{
    encoutfile->setToolTip(encoutfile->text());
}

void TEncForm::EncCancelClick()
{
    // Cancel only asks the runner and the check to stop. The window stays open until OnDone or the
    // check's verdict reaches Finish.
    EncStart->Stop();
    check_->abort();
    cancelled_ = true;
}

void TEncForm::EncStartStart(const QString &)
{}

void TEncForm::EncStartLine(const QString &line)
{
    lastLine_ = line;
    const LineReading reading = ReadEncoderLine(RunKind, line, SourceSizeKB);
    // An error line shows its box and marks the run failed, but the runner keeps going until the
    // encoder ends.
    if (reading.errorBox) {
        prompter().error(*reading.errorBox);
        failed_ = true;
        failure_ = *reading.errorBox;
    }
    if (reading.maximum)
        EncProgress->setMaximum(ClampToInt(*reading.maximum));
    // A position beyond either end shows as that end (the bar would ignore it).
    if (reading.position)
        EncProgress->setValue(
            std::clamp(ClampToInt(*reading.position), EncProgress->minimum(), EncProgress->maximum()));
    // Let the bar repaint at once while the encoder reads its source.
    if (RunKind == EncoderKind::Mf98Enc)
        QCoreApplication::processEvents();
}

void TEncForm::EncStartError(const QString &message)
{
    // The runner could not carry out the run: name the file and the reason.
    QString program = EncStart->Application;
    // Only one trailing space is dropped, as the runner does with Application before starting the
    // program.
    if (program.endsWith(QLatin1Char(' ')))
        program.chop(1);
    Fail(EncoderNotRunReason(program, message));
}

void TEncForm::Fail(const QString &reason)
{
    // The box names the user's file when ShownSource is set, else the file the encoder read.
    ReportEncodeFailure(ShownSource.isEmpty() ? SourceFile : ShownSource, reason);
    failed_ = true;
    failure_ = reason;
}

RunResult TEncForm::outcome() const
{
    // A failure outranks a cancel: an error box followed by Cancel still reports Failed.
    if (failed_)
        return {RunOutcome::Failed, failure_};
    if (cancelled_)
        return {RunOutcome::Cancelled, {}};
    return {RunOutcome::Done, {}};
}

void TEncForm::EncStartDone()
{
    // A run already cancelled or failed skips these exit checks, so no second box is shown.
    if (!cancelled_ && !failed_) {
        const QString failure = UnreportedFailure();
        if (!failure.isEmpty())
            Fail(failure);
    }
    // Only a clean run with an expectation goes on to the output check; every other case closes
    // the window now.
    if (!cancelled_ && !failed_ && Expected) {
        // The check begins once this handler has returned and the runner has
        // nothing more to deliver; until its verdict the run is not over.
        checking_ = true;
        QMetaObject::invokeMethod(this, &TEncForm::StartCheck, Qt::QueuedConnection);
        return;
    }
    Finish();
}

void TEncForm::StartCheck()
{
    // A Cancel pressed between OnDone and this queued call ends the run without checking the
    // output.
    if (cancelled_) {
        checking_ = false;
        Finish();
        return;
    }
    check_->start(OutputFile, SourceFile, *Expected);
}

void TEncForm::CheckFinished(const OutputVerdict &verdict)
{
    checking_ = false;
    // A Cancel during the check wins over its verdict: the run was called off.
    if (!cancelled_ && !verdict.aborted && !verdict.passed)
        Fail(verdict.reason);
    Finish();
}

void TEncForm::Finish()
{
    // finished_ is set first, so that StartAndWait, closeEvent and reject all see the run as over.
    finished_ = true;
    accept();
}

QString TEncForm::UnreportedFailure() const
{
    const QString lastOutput = lastLine_.isEmpty() ? QString() : QStringLiteral(": ") + lastLine_;
    const ConsoleRunner::Outcome outcome = EncStart->lastOutcome();
    // The tests run in this order: a crash, then a non-zero exit status, then a missing output
    // file. For example, exit code 2 after the line "done" gives "the encoder ended with exit
    // status 2: done".
    if (outcome.crashed)
        return QStringLiteral("the encoder crashed") + lastOutput;
    if (outcome.exitCode != 0)
        return QStringLiteral("the encoder ended with exit status ") + QString::number(outcome.exitCode)
            + lastOutput;
    // isFile is false both for a missing path and for a directory. The message names the label's
    // final path, not the staging OutputFile.
    if (!QFileInfo(OutputFile).isFile())
        return QStringLiteral("the output file ") + encoutfile->text() + QStringLiteral(" was not written");
    return {};
}

bool TEncForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter counts as well as MouseMove, so the tooltip is current when the pointer first reaches
    // the label.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == encinfile)
            encinfileMouseMove();
        else if (watched == encoutfile)
            encoutfileMouseMove();
    }
    return QDialog::eventFilter(watched, event);
}

void TEncForm::closeEvent(QCloseEvent *event)
{
    // Only the end of the run closes the window; Cancel asks the runner to stop.
    if (finished_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TEncForm::reject()
{
    // Escape and any other reject do nothing until Finish has run.
    if (finished_)
        QDialog::reject();
}
