#pragma once

#include "common/RunResult.h"
#include "encode/core/EncoderLineRules.h"
#include "encode/core/OutputCheck.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class BackgroundOutputCheck;
class ConsoleRunner;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of one encoder run: which file goes into which target,
// a progress bar driven by the encoder's output lines, and Cancel. It owns the
// console runner of the run and closes itself when the runner reports the end;
// it keeps the run's outcome (outcome()). A fresh window is made for every run.
//
// With an expectation (Expected), a run that the encoder finished is not done
// yet: once the runner's OnDone has been handled, the new output file is
// decoded whole on a worker thread and checked (encode/core/OutputCheck.h)
// while the window stays open and Cancel still answers. An output that fails
// the check makes the run a failed one, with its box.
class TEncForm : public QDialog {
    Q_OBJECT
public:
    explicit TEncForm(QWidget *parent = nullptr);
    ~TEncForm() override;

    // Starts the runner and shows the window modally until the runner has
    // reported the end of the run.
    void StartAndWait();
    // Places the window over the middle of `window` (its frame included) when shown.
    void PlaceOver(QWidget *window);
    // The encoder's last output line of this run, empty before any line.
    const QString &lastLine() const { return lastLine_; }
    // True once the run has ended: the runner has reported its end and the
    // output's check, when there is one, has given its verdict.
    bool finished() const { return finished_; }
    // True while the finished encoder's output is being checked.
    bool checking() const { return checking_; }
    // How the run ended: Done, Cancelled (Cancel was pressed) or Failed (an
    // error box has said why). Meaningful once finished.
    RunResult outcome() const;

    // What the run asked the encoder to write; without it the output is
    // taken as the encoder left it.
    std::optional<OutputExpectation> Expected;

    // The file the encoder reads, the one the boxes name (the user's file),
    // and the file the encoder writes (in the run's staging directory). The
    // labels show the source and the final output path; they are never read
    // back.
    QString SourceFile;
    QString ShownSource;
    QString OutputFile;

    // The encoder of this run: selects the rules for its output lines.
    EncoderKind RunKind = EncoderKind::Mf98Enc;
    // Mf98Enc runs: the source file's length in bytes div 1024, the progress scale.
    qint64 SourceSizeKB = 0;

    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLabel *encinfile; // the source path
    QGroupBox *GroupBox2;
    QLabel *Label3;
    QLabel *encoutfile; // the output file's final path
    QProgressBar *EncProgress;
    QPushButton *EncCancel;
    ConsoleRunner *EncStart;

    void encinfileMouseMove();
    void encoutfileMouseMove();
    void EncCancelClick();
    void EncStartStart(const QString &commandLine);
    void EncStartLine(const QString &line);
    void EncStartError(const QString &message);
    void EncStartDone();

    // Escape closes nothing while the run is active.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Shows the failure's box and marks the run as failed.
    void Fail(const QString &reason);
    // The reason of an unreported failure of a finished run: a crash, a
    // non-zero exit status or no output file. Empty when the run succeeded.
    QString UnreportedFailure() const;

    void CentreOverTarget();
    // Starts the check of the finished encoder's output (queued after OnDone).
    void StartCheck();
    void CheckFinished(const OutputVerdict &verdict);
    // The run has ended: the window closes.
    void Finish();

    BackgroundOutputCheck *check_;
    bool checking_ = false;

    QPointer<QWidget> placeOver_;
    QString lastLine_;
    bool finished_ = false;
    bool cancelled_ = false;
    bool failed_ = false;
    QString failure_; // why the run failed, in words
};
