#pragma once

#include "batch/core/FileRun.h"
#include "encode/core/EncodeRunOptions.h"
#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderSettings.h"
#include "encode/core/EncoderTable.h"

#include <QThread>

#include <memory>
#include <optional>

class BackgroundOutputCheck;
class ConsoleRunner;
class Mf98EncRunCopy;
class RunQuestions;
class StagingDirectory;

// One encoder run on one WAV file, without a window.
//
// start() goes through these steps, each ending the run when it fails (its
// box told through the RunQuestions, the run Failed):
//  - the encoder of the codec chosen (encode/core/EncoderTable.h), the mode,
//    bitrate and layer chosen, a source that can be read without waiting,
//    the encoder's program present (and, for Mf98Enc, its run copy made);
//  - the output name (the output directory, the source's name with "mp3"):
//    an output that is the source itself is refused; an existing one is
//    asked about ("The file X exists\rDo you want to overwrite ?") unless
//    existing files are always overwritten, and a No ends the run
//    KeptExisting with the file untouched;
//  - the leftovers of killed runs in the output directory are tidied, and a
//    private staging directory is made there: the encoder writes into it,
//    under the final name, so an existing output stays as it is until the
//    new one replaces it;
//  - the encoder runs with the command line of its table entry, its output
//    lines read by its line rule (progressed(); an error line is told);
//  - a crash, a non-zero exit status or no output file fail the run;
//  - the new file is decoded whole and checked (encode/core/OutputCheck.h),
//    options.beforePublish writes its tags, and it is published under its
//    final name (files/core/PublishFile.h);
//  - the source is deleted when the settings ask for it.
// cancel() stops any step: a question waiting is withdrawn, the encoder is
// killed, the check is called off; nothing is published and the staging
// directory goes. A run that is not Done leaves any old output as it was.
//
// Boxes and questions name options.shownSource (the source when empty).
// finished() may come from inside the run's own handlers (the encoder's
// end, an answer): a run is deleted later (deleteLater), never from inside
// a handler of its finished().
class EncodeRun : public FileRun {
    Q_OBJECT
public:
    // outputDir is empty or ends in '/'; startDir ends in '/' (the encoder
    // programs lie below it). `questions` outlives the run.
    EncodeRun(const QString &source, const QString &outputDir, const EncoderSettings &settings,
              const QString &startDir, RunQuestions &questions, EncodeRunOptions options = {},
              QObject *parent = nullptr);
    ~EncodeRun() override; // a run still going is stopped, and waited for

    void start() override;
    void cancel() override;
    QString shownSource() const override;
    QString output() const override { return output_; }

    // The WAV file encoded.
    const QString &source() const { return source_; }
    // The encoder of the codec chosen, known once the run has begun; null
    // before, and when the codec is none of them.
    const EncoderSpec *encoder() const { return spec_; }
    // What the encoder is started with and the priority of the thread that
    // reads its output; set from encoderStarting() on.
    const EncoderCommandLine &commandLine() const { return commandLine_; }
    QThread::Priority priority() const { return priority_; }
    // The encoder's last output line, empty before any.
    const QString &lastLine() const { return lastLine_; }
    // The run's staging directory, empty when it has none (before it is made
    // and once the run has ended).
    QString stagingDirectory() const;
    bool checking() const { return step_ == Step::Checking; }
    bool isFinished() const { return step_ == Step::Ended; }
    // The outcome, once finished.
    const RunResult &result() const { return result_; }

signals:
    // The encoder is about to be started: a progress window shows from here.
    void encoderStarting();
    // The new output has passed its check and is about to get its tags and
    // its name: the progress window closes from here.
    void publishing();

private:
    enum class Step { Idle, Starting, Waiting, Encoding, Checking, Ended };

    void begin();
    void askAboutTheExistingOutput();
    void prepare();
    void launch();
    void onLine(const QString &line);
    void onRunnerError(const QString &message);
    void onEncoderDone();
    void startCheck();
    void onChecked(bool passed, bool aborted, const QString &reason);
    void publish();

    // Tells `text` and ends the run Failed with `reason` once it was shown.
    void refuse(const QString &text, const QString &reason);
    // Tells the failure box of the source with `reason`, then ends the run.
    void fail(const QString &reason);
    // Tells a failure the encoder gave while it runs; the run ends once the
    // encoder has ended and every such box has been seen.
    void tellFailure(const QString &text);
    // The reason of a failure the encoder did not report itself; empty when
    // its output file is there.
    QString unreportedFailure() const;
    void end(const RunResult &result);

    QString source_;
    QString outputDir_;
    EncoderSettings settings_;
    QString startDir_;
    RunQuestions &questions_;
    EncodeRunOptions options_;

    const EncoderSpec *spec_ = nullptr;
    QString program_; // the program started (the run copy for Mf98Enc)
    QString output_;  // the final path
    QString staged_;  // the encoder's output inside the staging directory
    qint64 sourceSizeKB_ = 0;
    OutputExpectation expected_;
    EncoderCommandLine commandLine_;
    QThread::Priority priority_ = QThread::NormalPriority;
    qint64 position_ = 0;
    qint64 maximum_ = 100;
    QString lastLine_;

    Step step_ = Step::Idle;
    bool cancelled_ = false;
    bool failed_ = false; // an error line was told: no further box
    QString failure_;
    int failureBoxesOpen_ = 0; // failure boxes told and not yet seen
    RunResult result_;

    std::unique_ptr<Mf98EncRunCopy> runCopy_;
    std::unique_ptr<StagingDirectory> staging_;
    // Declared last, so that the encoder and the check are gone before the
    // files they use.
    std::unique_ptr<ConsoleRunner> runner_;
    std::unique_ptr<BackgroundOutputCheck> check_;
};
