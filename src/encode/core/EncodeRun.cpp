#include "encode/core/EncodeRun.h"

#include "batch/core/RunQuestions.h"
#include "encode/core/BackgroundOutputCheck.h"
#include "encode/core/ConsoleRunner.h"
#include "encode/core/EncodeFailure.h"
#include "encode/core/EncoderPriority.h"
#include "encode/core/EncoderProgram.h"
#include "encode/core/ExistingFile.h"
#include "encode/core/Mf98EncRunCopy.h"
#include "encode/core/MissingEncoderSettings.h"
#include "files/core/FileKey.h"
#include "files/core/InputFile.h"
#include "files/core/Leftovers.h"
#include "files/core/PathHelpers.h"
#include "files/core/PublishFile.h"
#include "files/core/StagingDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

EncodeRun::EncodeRun(const QString &source, const QString &outputDir, const EncoderSettings &settings,
                     const QString &startDir, RunQuestions &questions, EncodeRunOptions options,
                     QObject *parent)
    : FileRun(parent)
    , source_(source)
    , outputDir_(outputDir)
    , settings_(settings)
    , startDir_(startDir)
    , questions_(questions)
    , options_(std::move(options))
    , output_(Mp3NameFor(source, outputDir))
{}

EncodeRun::~EncodeRun()
{
    if (step_ != Step::Ended)
        questions_.withdraw(this);
}

QString EncodeRun::shownSource() const
{
    return options_.shown(source_);
}

QString EncodeRun::stagingDirectory() const
{
    return staging_ ? staging_->path() : QString();
}

void EncodeRun::start()
{
    if (step_ != Step::Idle)
        return;
    step_ = Step::Starting;
    QMetaObject::invokeMethod(this, &EncodeRun::begin, Qt::QueuedConnection);
}

void EncodeRun::cancel()
{
    if (step_ == Step::Ended || cancelled_)
        return;
    cancelled_ = true;
    switch (step_) {
    case Step::Idle:
    case Step::Starting:
    case Step::Ended:
        break; // the next step sees it
    case Step::Waiting:
        questions_.withdraw(this);
        // Questions that answer later (or never) do not hold the run up.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (step_ == Step::Waiting)
                    end({RunOutcome::Cancelled, {}});
            },
            Qt::QueuedConnection);
        break;
    case Step::Encoding:
        runner_->stop();
        break;
    case Step::Checking:
        if (check_)
            check_->abort();
        break;
    }
}

void EncodeRun::begin()
{
    if (step_ != Step::Starting)
        return;
    if (cancelled_)
        return end({RunOutcome::Cancelled, {}});

    spec_ = EncoderForCodec(settings_.codec, settings_.codecItems);
    if (!spec_)
        return refuse(QStringLiteral("No codec selected"), QStringLiteral("no codec is chosen"));
    if (const QString missing = MissingEncoderSettings(settings_); !missing.isEmpty())
        return refuse(missing, QStringLiteral("an encoder setting is not chosen"));
    // A named pipe or a device queued as the WAV file would hold the encoder
    // waiting for a writer: it is refused before anything runs.
    if (const QString problem = InputFileProblem(source_); !problem.isEmpty())
        return refuse(EncodeFailureText(source_, problem), problem);

    const QString stored = EncoderProgramPath(spec_->program, startDir_);
    if (!IsExistingFile(stored))
        return refuse(QStringLiteral("File ") + UpperAscii(stored) + QStringLiteral(" not found"),
                      stored + QStringLiteral(" is missing"));
    program_ = stored;
    if (spec_->runsFromCopy) {
        // Each run has its own copy, in a directory of its own that goes with it.
        QString why;
        runCopy_ = Mf98EncRunCopy::make(stored, Mf98EncRunCopy::candidateBases(), &why);
        if (!runCopy_)
            return fail(EncoderNotRunReason(stored, why));
        program_ = runCopy_->program();
    }

    if (IsExistingFile(output_) && IsSameFile(output_, source_)) {
        // A source whose suffix is already "mp3", written next to itself:
        // overwriting the output would destroy the source.
        return fail(QStringLiteral("the output file would replace the source"));
    }
    if (IsExistingFile(output_)) {
        // The guard is asked whatever the setting: a batch keeps its answer
        // for the tags of a file the user keeps.
        const bool guarded = options_.guarded && options_.guarded(output_);
        if (!settings_.alwaysOverwrite || guarded)
            return askAboutTheExistingOutput();
    }
    prepare();
}

void EncodeRun::askAboutTheExistingOutput()
{
    step_ = Step::Waiting;
    const QPointer<EncodeRun> self(this);
    questions_.ask(
        this, QStringLiteral("The file ") + output_ + QStringLiteral(" exists\rDo you want to overwrite ?"),
        [self](bool yes) {
            if (!self || self->step_ != Step::Waiting)
                return;
            if (self->cancelled_)
                return self->end({RunOutcome::Cancelled, {}});
            self->step_ = Step::Starting;
            if (yes)
                self->prepare();
            else
                self->end({RunOutcome::KeptExisting, {}});
        });
}

void EncodeRun::prepare()
{
    if (spec_->progressInSourceKB) {
        QString why;
        QFile file;
        const int fd = OpenInputFile(source_, &why); // a named pipe is refused, never waited for
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return fail(QStringLiteral("the file cannot be read (") + (fd < 0 ? why : file.errorString())
                        + QLatin1Char(')'));
        sourceSizeKB_ = file.size() / 1024;
    }

    // What killed runs left in the output directory goes first (a directory
    // the application was not told of at start-up, nor a browser lists);
    // then the encoder writes into the run's own directory, under the final
    // name.
    const QString directory = outputDir_.isEmpty() ? QStringLiteral("./") : outputDir_;
    TidyLeftovers(directory);
    QString why;
    staging_ = StagingDirectory::make(outputDir_, &why);
    if (!staging_)
        return fail(QStringLiteral("no private directory for the new file could be made in ") + directory
                    + QStringLiteral(" (") + why + QLatin1Char(')'));
    staged_ = Mp3NameFor(source_, staging_->path());

    expected_ = spec_->expectation(settings_.mode, settings_.bitrate, settings_.layer);
    const std::optional<EncoderCommandLine> line =
        spec_->commandLine({spec_->kind, program_, source_, staging_->path(), settings_.mode,
                            settings_.bitrate, settings_.layer});
    if (!line)
        return fail(QStringLiteral("the bitrate \"") + settings_.bitrate
                    + QStringLiteral("\" is not a number"));
    commandLine_ = *line;

    if (const std::optional<QThread::Priority> chosen = EncoderPriorityFor(settings_.priorityIndex)) {
        priority_ = *chosen;
        return launch();
    }
    step_ = Step::Waiting;
    const QPointer<EncodeRun> self(this);
    questions_.tell(this, QStringLiteral("No priority choosen, using Normal"), [self] {
        if (!self || self->step_ != Step::Waiting)
            return;
        if (self->cancelled_)
            return self->end({RunOutcome::Cancelled, {}});
        self->launch();
    });
}

void EncodeRun::launch()
{
    step_ = Step::Encoding;
    runner_ = std::make_unique<ConsoleRunner>();
    connect(runner_.get(), &ConsoleRunner::lineRead, this, &EncodeRun::onLine);
    connect(runner_.get(), &ConsoleRunner::failed, this, &EncodeRun::onRunnerError);
    connect(runner_.get(), &ConsoleRunner::done, this, &EncodeRun::onEncoderDone);
    runner_->application = commandLine_.application;
    runner_->command = commandLine_.command;
    runner_->Arguments = commandLine_.arguments;
    runner_->priority = priority_;
    emit encoderStarting();
    runner_->start();
    if (cancelled_) // while the progress window opened
        runner_->stop();
}

void EncodeRun::onLine(const QString &line)
{
    lastLine_ = line;
    const LineReading reading = spec_->readLine(line, sourceSizeKB_);
    if (reading.errorBox) {
        failed_ = true;
        failure_ = *reading.errorBox;
        tellFailure(*reading.errorBox);
    }
    if (reading.maximum)
        maximum_ = *reading.maximum;
    if (reading.position)
        position_ = *reading.position;
    // A position beyond either end shows as that end.
    if ((reading.maximum || reading.position) && maximum_ > 0)
        emit progressed(std::clamp<qint64>(position_, 0, maximum_), maximum_);
}

void EncodeRun::onRunnerError(const QString &message)
{
    // The runner could not carry out the run: name the file and the reason.
    QString program = commandLine_.application;
    if (program.endsWith(QLatin1Char(' ')))
        program.chop(1);
    failure_ = EncoderNotRunReason(program, message);
    failed_ = true;
    tellFailure(EncodeFailureText(shownSource(), failure_));
}

void EncodeRun::onEncoderDone()
{
    if (!cancelled_ && !failed_) {
        if (const QString failure = unreportedFailure(); !failure.isEmpty()) {
            failed_ = true;
            failure_ = failure;
            tellFailure(EncodeFailureText(shownSource(), failure));
        }
    }
    if (failed_ && failureBoxesOpen_ > 0) {
        // The run ends once its failure has been seen: a batch goes on
        // showing its window while the box is open.
        step_ = Step::Waiting;
        return;
    }
    if (failed_)
        return end({RunOutcome::Failed, failure_});
    if (cancelled_)
        return end({RunOutcome::Cancelled, {}});
    // The check begins once this handler has returned and the runner has
    // nothing more to deliver; until its verdict the run is not over.
    step_ = Step::Checking;
    QMetaObject::invokeMethod(this, &EncodeRun::startCheck, Qt::QueuedConnection);
}

QString EncodeRun::unreportedFailure() const
{
    const QString lastOutput = lastLine_.isEmpty() ? QString() : QStringLiteral(": ") + lastLine_;
    const ConsoleRunner::Outcome outcome = runner_->lastOutcome();
    if (outcome.crashed)
        return QStringLiteral("the encoder crashed") + lastOutput;
    if (outcome.exitCode != 0)
        return QStringLiteral("the encoder ended with exit status ") + QString::number(outcome.exitCode)
            + lastOutput;
    if (!QFileInfo(staged_).isFile())
        return QStringLiteral("the output file ") + output_ + QStringLiteral(" was not written");
    return {};
}

void EncodeRun::startCheck()
{
    if (step_ != Step::Checking)
        return;
    if (cancelled_)
        return end({RunOutcome::Cancelled, {}});
    check_ = std::make_unique<BackgroundOutputCheck>();
    connect(check_.get(), &BackgroundOutputCheck::finished, this, [this](const OutputVerdict &verdict) {
        onChecked(verdict.passed, verdict.aborted, verdict.reason);
    });
    check_->start(staged_, source_, expected_,
                  options_.checkThreads >= 2 ? OutputDecoding::InHalves : OutputDecoding::Whole);
}

void EncodeRun::onChecked(bool passed, bool aborted, const QString &reason)
{
    // A Cancel during the check wins over its verdict: the run was called off.
    if (cancelled_)
        return end({RunOutcome::Cancelled, {}});
    if (!aborted && !passed)
        return fail(reason);
    publish();
}

void EncodeRun::publish()
{
    step_ = Step::Starting;
    emit publishing();
    if (options_.beforePublish)
        options_.beforePublish(staged_, output_);
    if (const QString failure = PublishFile(staged_, output_); !failure.isEmpty())
        return fail(QStringLiteral("the new file could not be given its name ") + output_
                    + QStringLiteral(" (") + failure + QLatin1Char(')'));
    // Only a run whose output is published deletes its source: a kept output
    // was not made from it, and a cancelled or failed run has published none.
    if (settings_.deleteSource)
        QFile::remove(source_);
    end({RunOutcome::Done, {}});
}

void EncodeRun::refuse(const QString &text, const QString &reason)
{
    step_ = Step::Waiting;
    const QPointer<EncodeRun> self(this);
    questions_.tell(this, text, [self, reason] {
        if (!self || self->step_ != Step::Waiting)
            return;
        self->end({self->cancelled_ ? RunOutcome::Cancelled : RunOutcome::Failed,
                   self->cancelled_ ? QString() : reason});
    });
}

void EncodeRun::tellFailure(const QString &text)
{
    ++failureBoxesOpen_;
    const QPointer<EncodeRun> self(this);
    questions_.tell(this, text, [self] {
        if (!self || --self->failureBoxesOpen_ > 0 || self->step_ != Step::Waiting)
            return;
        self->end({RunOutcome::Failed, self->failure_});
    });
}

void EncodeRun::fail(const QString &reason)
{
    refuse(EncodeFailureText(shownSource(), reason), reason);
}

void EncodeRun::end(const RunResult &result)
{
    if (step_ == Step::Ended)
        return;
    step_ = Step::Ended;
    result_ = result;
    // The encoder and the check have ended here: the staging directory (with
    // whatever is left in it) and the run copy go now, not with the object.
    staging_.reset();
    runCopy_.reset();
    emit finished(result_);
}
