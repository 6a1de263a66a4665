#pragma once

#include "common/RunResult.h"
#include "decode/core/DecodeEngine.h"

#include <QDialog>
#include <QString>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The decoding window. It owns the application's only decoding engine and
// offers two operations: DecodeFile (one MPEG audio file into a WAV or raw
// file, in a small modal progress window with Cancel) and PreviewCommand
// (play, pause or stop a file through the engine's sound output).
//
// It is made once at start-up, right after the main window (its parent), and
// stays hidden except while DecodeFile runs. It cannot be closed from its
// frame; Esc acts as Cancel. Everything here runs on the user-interface
// thread; the engine's notifications arrive there one at a time, in order.
class TDecForm : public QDialog {
    Q_OBJECT
public:
    // Starts the engine; when that fails, one error box says why and the
    // window carries on without an engine (DecodeFile then fails each file).
    explicit TDecForm(QWidget *mainWindow);
    ~TDecForm() override;

    // Decodes InFile into OutFile in OutFormat ("wav" or "raw") at the engine
    // priority Priority (0 to 4). An existing OutFile is replaced without a
    // question when AlwaysOverwrite is set; otherwise the user is asked, and
    // No keeps it (KeptExisting). It stays, byte for byte, until the complete
    // new file replaces it. A source with damage that cannot be decoded is
    // asked about once its frames have been read, before any output is made:
    // Yes decodes what can be decoded, No ends the run as Cancelled with
    // nothing made or replaced. A failure is shown in one error box naming
    // the file and the reason, and its partial output is removed; a Cancel
    // keeps an existing OutFile, and where there was none leaves the partial
    // output as a valid shorter file.
    RunResult DecodeFile(const QString &InFile, const QString &OutFile, const QString &OutFormat,
                         int Priority, bool AlwaysOverwrite);
    // "PLAY", "PAUSE" or "STOP" (any letter case) a preview of FileName
    // through the sound output; FileName matters only when a file is opened.
    // A file the engine cannot read (missing, no MPEG audio, a named pipe) is
    // told in one error box naming it and the reason; a preview that cannot
    // sound (no sound server) stays silent.
    void PreviewCommand(const QString &FileName, const QString &Command);

    DecodeEngine *XPlayer() const { return engine_.get(); }

    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLabel *decinfile; // the source path
    QGroupBox *GroupBox2;
    QLabel *Label2;
    QLabel *decoutfile; // the output path
    QProgressBar *decprogress;
    QPushButton *DecCancel;

    bool CancelRequested = false; // Cancel was pressed during the current decode
    bool DecodeActive = false;    // a DecodeFile call is in progress
    bool PreviewPaused = false;   // the engine's preview is paused

    void decinfileMouseMove();
    void decoutfileMouseMove();
    void DecCancelClick();
    void XPlayerNotifyInputOpened(double LostSeconds, double DamageAt);
    void XPlayerNotifyPlayerState(int State);
    void XPlayerNotifyInputPosition(quint32 Offset, quint32 Range);
    void XPlayerNotifyError(DecodeEngine::Failure failure, const QString &reason);

    // Esc is Cancel while a decode runs.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Everything between the checks and the clean-up of one decode.
    RunResult Decode(const QString &InFile, const QString &OutFile, const QString &OutFormat, int Priority,
                     bool AlwaysOverwrite);
    void PreviewFailed(DecodeEngine::Failure failure, const QString &reason);
    // Ends the modal wait (end of input, Cancel or a failure).
    void EndWait();
    void ShowPaths(const QString &in, const QString &out);
    void CentreOverMainWindow();

    std::unique_ptr<DecodeEngine> engine_;
    QString engineStartFailure_; // why there is no engine
    bool engineHasInput_ = false;
    QString previewFile_;   // the file the latest preview opened
    QString decodeFailure_; // the current decode's failure, in words
    bool waiting_ = false;  // the modal wait of a decode runs
    // The output of the current decode, made once its input is open.
    QString inFile_;
    QString outFile_;
    QString outTarget_; // as the engine takes it: format ':' path
    bool outputOpened_ = false;
    bool damageDeclined_ = false; // the user chose not to go on without the damaged part
};
