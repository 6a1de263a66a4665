#include "decode/core/DecodeRun.h"

#include "batch/core/RunQuestions.h"
#include "decode/core/DecoderFormats.h"
#include "decode/core/SoundTime.h"
#include "files/core/FileKey.h"
#include "files/core/InputFile.h"

#include <QFileInfo>
#include <QPointer>
#include <QThread>

namespace {

// What keeps the decode from starting, in words; empty when nothing does.
QString CheckBeforeDecoding(const QString &input, const QString &output, const QString &format)
{
    if (format.isEmpty())
        return QStringLiteral("no decoder output format is chosen; choose ")
            + DecoderFormatNamesInWords(QStringLiteral(" or "))
            + QStringLiteral(" on the \"Configure\" page");
    if (!FindDecoderFormat(format))
        return QStringLiteral("the output format \"") + format
            + QStringLiteral("\" is unknown; the \"Configure\" page offers ") + DecoderFormatNamesInWords();
    if (IsSameFile(input, output))
        return QStringLiteral("the output file ") + output + QStringLiteral(" would replace the source");
    // A named pipe or a device in place of the source is refused before the
    // engine sees it (the engine refuses it too, should it be put there later).
    return InputFileProblem(input);
}

} // namespace

DecodeRun::DecodeRun(const QString &input, const QString &output, const QString &format, int priority,
                     bool alwaysOverwrite, RunQuestions &questions, QObject *parent)
    : FileRun(parent)
    , input_(input)
    , output_(output)
    , format_(format)
    , priority_(priority)
    , alwaysOverwrite_(alwaysOverwrite)
    , questions_(questions)
{}

DecodeRun::~DecodeRun()
{
    if (asking_) {
        asking_ = false;
        questions_.withdraw(this);
    }
    if (engine_ && stage_ == Stage::Decoding) {
        disconnect(engine_.get(), nullptr, this, nullptr);
        engine_->stop();
        engine_->inputClose();
        engine_->outputClose();
    }
}

void DecodeRun::start()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (stage_ != Stage::NotStarted)
        return;
    stage_ = Stage::Checking;
    QMetaObject::invokeMethod(this, &DecodeRun::begin, Qt::QueuedConnection);
}

void DecodeRun::cancel()
{
    Q_ASSERT(QThread::currentThread() == thread());
    cancelled_ = true;
    const bool wasAsking = asking_;
    asking_ = false; // the answer that withdrawing gives is not waited for
    if (wasAsking)
        questions_.withdraw(this);
    switch (stage_) {
    case Stage::NotStarted:
    case Stage::Checking:
        finish(RunOutcome::Cancelled);
        break;
    case Stage::Decoding:
        closeEngine(true);
        finish(RunOutcome::Cancelled);
        break;
    case Stage::Telling:
        questions_.withdraw(this); // closes the box; its end finishes the run
        break;
    case Stage::Ended:
        break;
    }
}

// Everything that can be told before the engine starts is checked before the
// question about an existing output.
void DecodeRun::begin()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (stage_ != Stage::Checking)
        return; // cancelled before it began
    if (const QString problem = CheckBeforeDecoding(input_, output_, format_); !problem.isEmpty()) {
        fail(problem);
        return;
    }
    const QFileInfo existing(output_);
    if (existing.exists() && !existing.isDir() && (!alwaysOverwrite_ || (guarded_ && guarded_(output_)))) {
        // The file stays under its name until the complete new file replaces it.
        asking_ = true;
        questions_.ask(this,
                       QStringLiteral("The file ") + output_
                           + QStringLiteral(" exists\rDo you want to overwrite ?"),
                       [self = QPointer<DecodeRun>(this)](bool yes) {
                           if (self)
                               self->overwriteAnswered(yes);
                       });
        return;
    }
    open();
}

void DecodeRun::overwriteAnswered(bool yes)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!asking_ || stage_ != Stage::Checking)
        return;
    asking_ = false;
    if (!yes) {
        finish(RunOutcome::KeptExisting);
        return;
    }
    open();
}

// The engine opens the source; the output follows once its frames are read
// (InputOpened).
void DecodeRun::open()
{
    QString why;
    engine_ = DecodeEngine::create(&why);
    if (!engine_) {
        fail(QStringLiteral("the decoding engine is not running (") + why + QLatin1Char(')'));
        return;
    }
    connect(engine_.get(), &DecodeEngine::notifyInputOpened, this, &DecodeRun::inputOpened);
    connect(engine_.get(), &DecodeEngine::notifyPlayerState, this, &DecodeRun::PlayerState);
    connect(engine_.get(), &DecodeEngine::notifyInputPosition, this,
            [this](quint32 offset, quint32 range) { emit progressed(offset, range); });
    connect(engine_.get(), &DecodeEngine::notifyError, this, &DecodeRun::engineFailed);
    engine_->priority(priority_);
    engine_->inputOpen(input_);
    stage_ = Stage::Decoding;
    emit decodingBegan();
}

// Damage is asked about before anything is made; then the output and the play.
void DecodeRun::inputOpened(double lostSeconds, double damageAt)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (stage_ != Stage::Decoding || outputOpened_ || asking_)
        return;
    if (lostSeconds > 0) {
        asking_ = true;
        questions_.ask(this,
                       input_ + QStringLiteral(" is damaged: ") + TenthsOfSeconds(lostSeconds)
                           + QStringLiteral(" s of sound could not be decoded at ") + MinutesSeconds(damageAt)
                           + QStringLiteral(". Go on without it?"),
                       [self = QPointer<DecodeRun>(this)](bool yes) {
                           if (self)
                               self->damageAnswered(yes);
                       });
        return;
    }
    startOutput();
}

void DecodeRun::damageAnswered(bool yes)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!asking_ || stage_ != Stage::Decoding)
        return;
    asking_ = false;
    if (!yes) {
        closeEngine(true); // nothing was made: the output stays as it was
        finish(RunOutcome::Cancelled);
        return;
    }
    startOutput();
}

void DecodeRun::startOutput()
{
    outputOpened_ = true;
    engine_->outputOpen(format_ + QLatin1Char(':') + output_);
    engine_->play();
}

void DecodeRun::PlayerState(int state)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (state != DecodeEngine::StateEndOfInput || stage_ != Stage::Decoding)
        return;
    closeEngine(false);
    finish(RunOutcome::Done);
}

void DecodeRun::engineFailed(DecodeEngine::Failure failure, const QString &reason)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (stage_ != Stage::Decoding || failure == DecodeEngine::Failure::Sound)
        return;
    if (asking_) {
        asking_ = false;
        questions_.withdraw(this);
    }
    closeEngine(true);
    if (failure == DecodeEngine::Failure::Output)
        fail(QStringLiteral("the output file ") + output_ + QStringLiteral(" could not be written (") + reason
             + QLatin1Char(')'));
    else
        fail(reason);
}

// Returns once the output is dealt with: named when whole; when stopped early,
// named only where no file had the name; gone when failed or never played.
void DecodeRun::closeEngine(bool stop)
{
    disconnect(engine_.get(), nullptr, this, nullptr);
    if (stop)
        engine_->stop();
    engine_->inputClose();
    engine_->outputClose();
    engine_->setOutputName(QString());
    stage_ = Stage::Ended; // until Fail or Finish says more
    emit decodingEnded();
}

void DecodeRun::fail(const QString &reason)
{
    stage_ = Stage::Telling;
    questions_.tell(this, QStringLiteral("Error while decoding\r") + input_ + QStringLiteral(": ") + reason,
                    [self = QPointer<DecodeRun>(this), reason] {
                        if (self && self->stage_ == Stage::Telling)
                            self->finish(RunOutcome::Failed, reason);
                    });
}

// finished() comes on the next turn of the event loop, never from within
// start(), cancel() or an engine's notification; the engine goes first.
void DecodeRun::finish(RunOutcome outcome, const QString &reason)
{
    stage_ = Stage::Ended;
    result_ = {outcome, reason};
    QMetaObject::invokeMethod(
        this,
        [this] {
            engine_.reset();
            emit finished(result_);
        },
        Qt::QueuedConnection);
}
