/*
 * Runs one encoding of a file to MP3 through the plugger helper program. start() defers begin() to
 * the event loop; begin() asks through RunQuestions whether an existing output may be overwritten;
 * launch() makes a staging directory in the output directory and starts the process writing there.
 * readProgress() turns "FRAMES n/m" lines into progressed signals, and processEnded() either tells
 * of a failure or publishes the staged file onto the output path. The outcomes shown here end in
 * finish(), which acts once, drops the staging directory and emits finished; held_ keeps a
 * launched process stopped with SIGSTOP until release().
 */
#include "PluggerRun.h"

#include "batch/core/RunQuestions.h"
#include "files/core/PathHelpers.h"
#include "files/core/PublishFile.h"
#include "files/core/StagingDirectory.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>

namespace {

const QString kPlugger = QStringLiteral(TW_STAGE_DIR "/encoder/plugger.exe");

} // namespace

PluggerRun::PluggerRun(const QString &source, const QString &outputDir, RunQuestions &questions,
                       QObject *parent)
    : FileRun(parent)
    , source_(source)
    , outputDir_(WithTrailingSeparator(outputDir))
    , output_(outputDir_ + QFileInfo(source).completeBaseName() + QStringLiteral(".mp3"))
    , questions_(questions)
{
    connect(&process_, &QProcess::readyReadStandardOutput, this, &PluggerRun::readProgress);
    // Only the last non-empty line of each chunk read from standard error is kept, trimmed, as the
    // reason shown should the encoder fail.
    connect(&process_, &QProcess::readyReadStandardError, this, [this] {
        const QStringList lines = QString::fromLocal8Bit(process_.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lastError_ = lines.last().trimmed();
    });
    connect(&process_, &QProcess::finished, this, &PluggerRun::processEnded);
}

PluggerRun::~PluggerRun()
{
    // A process still running is killed and waited for, so the QProcess is never destroyed while
    // its program runs.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

QString PluggerRun::OverwriteQuestion(const QString &output)
{
    return QStringLiteral("Overwrite\r") + output + QStringLiteral("?");
}

QString PluggerRun::FailureText(const QString &source, const QString &reason)
{
    return QStringLiteral("Error while encoding\r") + source + QStringLiteral(": ") + reason;
}

void PluggerRun::start()
{
    // The zero-delay timer lets the caller connect to progressed and finished first, since begin()
    // or launch() can call finish() at once, for example when no staging directory can be made.
    QTimer::singleShot(0, this, &PluggerRun::begin);
}

void PluggerRun::begin()
{
    // A cancel that came before the deferred call has already finished the run.
    if (ended_)
        return;
    if (!QFileInfo::exists(output_)) {
        launch();
        return;
    }
    questions_.ask(this, OverwriteQuestion(output_), [this](bool yes) {
        // cancelled_ is checked before the answer, so a cancel made while the question was open
        // wins over a "yes".
        if (cancelled_)
            finish({RunOutcome::Cancelled, {}});
        else if (yes)
            launch();
        else
            finish({RunOutcome::KeptExisting, {}});
    });
}

void PluggerRun::launch()
{
    QString reason;
    staging_ = StagingDirectory::make(outputDir_, &reason);
    if (!staging_) {
        finish({RunOutcome::Failed, reason});
        return;
    }
    // The encoder writes under the output's file name inside the staging directory; the file
    // reaches output_ only through PublishFile in processEnded().
    staged_ = staging_->path() + QFileInfo(output_).fileName();
    process_.start(kPlugger, {source_, staged_, QStringLiteral("-b"), QStringLiteral("128")});
    // A hold asked for before launch stops the process right after start, but only once it already
    // has a process id.
    if (held_ && process_.processId() > 0)
        ::kill(pid_t(process_.processId()), SIGSTOP);
}

void PluggerRun::release()
{
    if (held_ && process_.processId() > 0)
        ::kill(pid_t(process_.processId()), SIGCONT);
    // held_ is cleared even when no process runs yet, so a later launch() is not stopped.
    held_ = false;
}

void PluggerRun::readProgress()
{
    static const QRegularExpression frames(QStringLiteral("FRAMES (\\d+)/(\\d+)"));
    // pendingOutput_ keeps a line's start until its newline arrives, so a progress line split over
    // two reads is still matched whole.
    pendingOutput_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = pendingOutput_.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(pendingOutput_.left(end));
        pendingOutput_.remove(0, end + 1);
        const QRegularExpressionMatch match = frames.match(line);
        // A total of zero is never emitted; "FRAMES 10/200" emits progressed(10, 200).
        if (match.hasMatch() && match.captured(2).toLongLong() > 0)
            emit progressed(match.captured(1).toLongLong(), match.captured(2).toLongLong());
    }
}

void PluggerRun::processEnded(int exitCode, QProcess::ExitStatus status)
{
    // After cancel() the finished signal of the killed process is ignored here, since cancel()
    // reports the outcome itself.
    if (ended_ || cancelled_)
        return;
    if (status != QProcess::NormalExit || exitCode != 0) {
        const QString reason = lastError_.isEmpty() ? QStringLiteral("the encoder failed") : lastError_;
        // The failure is told first and the run finishes only from the callback, which turns into
        // Cancelled if a cancel came while the message was up.
        questions_.tell(this, FailureText(source_, reason), [this, reason] {
            finish({cancelled_ ? RunOutcome::Cancelled : RunOutcome::Failed, reason});
        });
        return;
    }
    // An empty string from PublishFile means the staged file now stands at output_; any other text
    // is the failure reason.
    if (const QString why = PublishFile(staged_, output_); !why.isEmpty()) {
        finish({RunOutcome::Failed, why});
        return;
    }
    finish({RunOutcome::Done, {}});
}

void PluggerRun::cancel()
{
    if (ended_ || cancelled_)
        return;
    // Set before the kill so that processEnded(), reached through the wait below, returns without
    // reporting.
    cancelled_ = true;
    questions_.withdraw(this);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
    finish({RunOutcome::Cancelled, {}});
}

void PluggerRun::finish(RunResult result)
{
    if (ended_)
        return;
    ended_ = true;
    // The staging directory object is let go on every outcome, before the finished signal goes
    // out.
    staging_.reset();
    emit finished(result);
}
