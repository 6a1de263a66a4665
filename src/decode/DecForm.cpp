#include "decode/DecForm.h"

#include "decode/core/PreviewPlan.h"
#include "decode/core/SoundTime.h"
#include "queues/core/InputFile.h"
#include "ui/PathLabel.h"
#include "ui/WindowPlacement.h"
#include "ui/core/ApplicationTitle.h"
#include "ui/core/Prompter.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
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

namespace {


bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return left.absoluteFilePath() == right.absoluteFilePath();
}

// The format names the engine writes.
bool KnownFormat(const QString &format)
{
    return format == QLatin1String("wav") || format == QLatin1String("raw");
}

} // namespace

TDecForm::TDecForm(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DecForm"));
    setWindowTitle(QStringLiteral("Decoding..."));
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral("Source : "), this);
    Label1 = new QLabel(QStringLiteral("Decoding :"), GroupBox1);
    decinfile = MakeFixedPathLabel(QStringLiteral("Source file"), GroupBox1);
    auto *sourceRow = new QHBoxLayout(GroupBox1);
    sourceRow->addWidget(Label1);
    sourceRow->addWidget(decinfile);

    GroupBox2 = new QGroupBox(QStringLiteral("Output : "), this);
    Label2 = new QLabel(QStringLiteral("Target:"), GroupBox2);
    decoutfile = MakeFixedPathLabel(QStringLiteral("Target file"), GroupBox2);
    auto *targetRow = new QHBoxLayout(GroupBox2);
    targetRow->addWidget(Label2);
    targetRow->addWidget(decoutfile);

    decprogress = new QProgressBar(this);
    decprogress->setRange(0, 100);
    decprogress->setValue(0);
    decprogress->setAccessibleName(QStringLiteral("Decoding progress"));
    DecCancel = new QPushButton(QStringLiteral("Cancel"), this);
    DecCancel->setFlat(true);
    DecCancel->setAutoDefault(false);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(decprogress, 1);
    bottomRow->addWidget(DecCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(bottomRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    decinfile->installEventFilter(this);
    decoutfile->installEventFilter(this);
    connect(DecCancel, &QPushButton::clicked, this, &TDecForm::DecCancelClick);

    engine_ = DecodeEngine::Create(&engineStartFailure_);
    if (!engine_) {
        prompter().error(QStringLiteral("Cannot Start Xaudio Player\r") + engineStartFailure_);
        return;
    }
    engine_->Priority(2);
    connect(engine_.get(), &DecodeEngine::OnNotifyInputOpened, this, &TDecForm::XPlayerNotifyInputOpened);
    connect(engine_.get(), &DecodeEngine::OnNotifyPlayerState, this, &TDecForm::XPlayerNotifyPlayerState);
    connect(engine_.get(), &DecodeEngine::OnNotifyInputPosition, this, &TDecForm::XPlayerNotifyInputPosition);
    connect(engine_.get(), &DecodeEngine::OnNotifyError, this, &TDecForm::XPlayerNotifyError);
}

// The engine goes first: its sound output must end before the application does.
TDecForm::~TDecForm()
{
    engine_.reset();
}

RunResult TDecForm::DecodeFile(const QString &InFile, const QString &OutFile, const QString &OutFormat,
                               int Priority, bool AlwaysOverwrite)
{
    Q_ASSERT(QThread::currentThread() == thread());
    DecodeActive = true;
    CancelRequested = false;
    decodeFailure_.clear();
    SetApplicationTitle(QStringLiteral("Decoding"));

    const RunResult result = Decode(InFile, OutFile, OutFormat, Priority, AlwaysOverwrite);

    DecodeActive = false;
    if (result.outcome == RunOutcome::Failed)
        prompter().error(QStringLiteral("Error while decoding\r") + InFile + QStringLiteral(": ")
                         + result.reason);
    return result;
}

RunResult TDecForm::Decode(const QString &InFile, const QString &OutFile, const QString &OutFormat,
                           int Priority, bool AlwaysOverwrite)
{
    // Everything that can be told before the engine starts is checked before
    // the question about an existing output.
    if (!engine_)
        return {RunOutcome::Failed,
                QStringLiteral("the decoding engine is not running (") + engineStartFailure_ + ')'};
    if (OutFormat.isEmpty())
        return {RunOutcome::Failed,
                QStringLiteral("no decoder output format is chosen; choose \"wav\" or \"raw\" on "
                               "the \"Configure\" page")};
    if (!KnownFormat(OutFormat))
        return {RunOutcome::Failed,
                QStringLiteral("the output format \"") + OutFormat
                    + QStringLiteral("\" is unknown; the \"Configure\" page "
                                     "offers \"wav\" and \"raw\"")};
    if (SameFile(InFile, OutFile))
        return {RunOutcome::Failed,
                QStringLiteral("the output file ") + OutFile + QStringLiteral(" would replace the source")};
    // A named pipe or a device in place of the source is refused before the
    // engine sees it (the engine refuses it too, should it be put there later).
    if (const QString problem = InputFileProblem(InFile); !problem.isEmpty())
        return {RunOutcome::Failed, problem};

    const QFileInfo existing(OutFile);
    if (existing.exists() && !existing.isDir()) {
        if (!AlwaysOverwrite
            && !prompter().confirm(QStringLiteral("The file ") + OutFile
                                   + QStringLiteral(" exists\rDo you want to overwrite ?")))
            return {RunOutcome::KeptExisting, {}};
        // It stays under its name until the complete new file replaces it.
    }

    // The decode takes the engine over from any preview. The output follows
    // once the input is open (XPlayerNotifyInputOpened).
    PreviewPaused = false;
    engine_->Priority(Priority);
    engine_->InputOpen(InFile);
    engineHasInput_ = true;
    inFile_ = InFile;
    outFile_ = OutFile;
    outTarget_ = OutFormat + QLatin1Char(':') + OutFile;
    outputOpened_ = false;
    damageDeclined_ = false;

    ShowPaths(InFile, OutFile);
    CentreOverMainWindow();
    waiting_ = true;
    exec(); // ends by the end of the input, Cancel, a No to the damage or a failure
    waiting_ = false;

    RunResult result;
    if (!decodeFailure_.isEmpty()) {
        engine_->Stop();
        result = {RunOutcome::Failed, decodeFailure_};
    } else if (CancelRequested || damageDeclined_) {
        engine_->Stop();
        result = {RunOutcome::Cancelled, {}};
    }
    engine_->Priority(2);
    engine_->InputClose();
    engineHasInput_ = false;
    // Named when whole; when cancelled, only where no file had the name; gone
    // when failed. Done when this returns.
    engine_->OutputClose();
    engine_->SetOutputName(QString());
    return result;
}

void TDecForm::PreviewCommand(const QString &FileName, const QString &Command)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!engine_)
        return;
    const PreviewPlan plan = PlanPreviewCommand(Command, PreviewPaused, engineHasInput_);
    for (const EngineCall call : plan.calls) {
        switch (call) {
        case EngineCall::InputOpen:
            engine_->InputOpen(FileName);
            engineHasInput_ = true;
            previewFile_ = FileName;
            break;
        case EngineCall::Play:
            engine_->Play();
            break;
        case EngineCall::Pause:
            engine_->Pause();
            break;
        case EngineCall::Stop:
            engine_->Stop();
            break;
        case EngineCall::InputClose:
            engine_->InputClose();
            engineHasInput_ = false;
            break;
        }
    }
    PreviewPaused = plan.pausedAfter;
}

// The decode's input is open and its frames read: damage is asked about
// before anything is made; then the output and the play.
void TDecForm::XPlayerNotifyInputOpened(double LostSeconds, double DamageAt)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!DecodeActive || !waiting_ || outputOpened_)
        return; // a preview plays through damage without a question
    if (LostSeconds > 0
        && !prompter().confirm(inFile_ + QStringLiteral(" is damaged: ") + TenthsOfSeconds(LostSeconds)
                               + QStringLiteral(" s of sound could not be decoded at ")
                               + MinutesSeconds(DamageAt) + QStringLiteral(". Go on without it?"))) {
        damageDeclined_ = true;
        EndWait();
        return;
    }
    outputOpened_ = true;
    engine_->OutputOpen(outTarget_);
    engine_->Play();
}

void TDecForm::XPlayerNotifyPlayerState(int State)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (State != DecodeEngine::StateEndOfInput)
        return;
    if (DecodeActive && waiting_) {
        decprogress->setValue(0);
        EndWait();
    }
    engine_->InputClose();
    engineHasInput_ = false;
    PreviewPaused = false; // the next Play of a preview plays again
}

void TDecForm::XPlayerNotifyInputPosition(quint32 Offset, quint32 Range)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The bar counts in int: halve both until the range fits.
    quint64 range = Range;
    quint64 offset = Offset;
    while (range > quint64(std::numeric_limits<int>::max())) {
        range >>= 1;
        offset >>= 1;
    }
    decprogress->setMaximum(int(range));
    decprogress->setValue(int(std::min(offset, range)));
}

void TDecForm::XPlayerNotifyError(DecodeEngine::Failure failure, const QString &reason)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!DecodeActive) {
        PreviewFailed(failure, reason);
        return;
    }
    if (!waiting_ || failure == DecodeEngine::Failure::Sound)
        return;
    if (failure == DecodeEngine::Failure::Output)
        decodeFailure_ = QStringLiteral("the output file ") + decoutfile->text()
            + QStringLiteral(" could not be written (") + reason + QLatin1Char(')');
    else
        decodeFailure_ = reason;
    EndWait();
}

// A preview that cannot sound stays silent. One whose file cannot be read
// says so; the engine then holds no input, so the next Play opens its file.
void TDecForm::PreviewFailed(DecodeEngine::Failure failure, const QString &reason)
{
    if (failure != DecodeEngine::Failure::Input)
        return;
    engineHasInput_ = false;
    PreviewPaused = false;
    prompter().error(QStringLiteral("The MP3 preview failed\r") + previewFile_ + QStringLiteral(": ")
                     + reason);
}

void TDecForm::DecCancelClick()
{
    CancelRequested = true;
    EndWait();
}

void TDecForm::EndWait()
{
    if (waiting_ && isVisible())
        done(QDialog::Accepted);
}

void TDecForm::reject()
{
    if (waiting_)
        DecCancelClick();
}

void TDecForm::closeEvent(QCloseEvent *event)
{
    // Only the end of the input, a failure or Cancel end a decode.
    event->ignore();
}

void TDecForm::showEvent(QShowEvent *event)
{
    // The frame is known now: centre again with the final outer size.
    CentreOverMainWindow();
    QDialog::showEvent(event);
}

void TDecForm::ShowPaths(const QString &in, const QString &out)
{
    decinfile->setText(in);
    decoutfile->setText(out);
}

void TDecForm::CentreOverMainWindow()
{
    CentreOver(this, parentWidget());
}

void TDecForm::decinfileMouseMove()
{
    decinfile->setToolTip(decinfile->text());
}

void TDecForm::decoutfileMouseMove()
{
    decoutfile->setToolTip(decoutfile->text());
}

bool TDecForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == decinfile)
            decinfileMouseMove();
        else if (watched == decoutfile)
            decoutfileMouseMove();
    }
    return QDialog::eventFilter(watched, event);
}
