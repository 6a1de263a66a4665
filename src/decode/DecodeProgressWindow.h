#pragma once

#include "batch/core/RunResult.h"
#include "decode/core/DecodeEngine.h"
#include "decode/core/DecodeRun.h"

#include "ui/RunProgressPanel.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>


// The decoding window: a view of one DecodeRun (its source and output paths,
// its progress and a Cancel), and the owner of the previews' engine.
// PreviewCommand plays, pauses or stops a file through the preview engine's
// sound output.
//
// It is made once at start-up, right after the main window (its parent), and
// stays hidden except while a decode runs. It cannot be closed from its
// frame; Esc acts as Cancel. Everything here runs on the user-interface
// thread; the engines' notifications arrive there one at a time, in order.
class DecodeProgressWindow : public QDialog {
    Q_OBJECT
public:
    // Starts the preview engine; when that fails, one error box says why and
    // the window carries on without previews.
    explicit DecodeProgressWindow(QWidget *mainWindow);
    ~DecodeProgressWindow() override;

    // Shows `run`, a decode about to start: any preview is stopped first;
    // the window shows the run's paths and progress, modally, from the moment
    // its source is open until the decode ends, and Cancel cancels it. The
    // run's questions and boxes are its own (it asks through its
    // RunQuestions). The window lets go of the run when it finishes.
    void follow(DecodeRun *run);
    // "PLAY", "PAUSE" or "STOP" (any letter case) a preview of FileName
    // through the sound output; FileName matters only when a file is opened.
    // A file the engine cannot read (missing, no MPEG audio, a named pipe) is
    // told in one error box naming it and the reason; a preview that cannot
    // sound (no sound server) stays silent.
    void previewCommand(const QString &FileName, const QString &Command);

    // The previews' engine.
    DecodeEngine *previewEngine() const { return engine_.get(); }
    // The run shown, while there is one.
    DecodeRun *run() const { return run_.data(); }

    // The window's rows (see ui/RunProgressPanel.h), for assistive tools and tests.
    const RunProgressPanel &panel() const { return panel_; }

    bool decodeActive = false;  // the window follows a decode
    bool previewPaused = false; // the engine's preview is paused

    void onCancel();
    // The run's progress on the bar, which counts in int.
    void showProgress(qint64 done, qint64 total);
    void onPreviewState(int State);
    void onPreviewError(DecodeEngine::Failure failure, const QString &reason);

    // Esc is Cancel while a decode runs.
    void reject() override;

signals:
    // The window follows `run` from now on (its engine does not exist yet).
    void runStarting(DecodeRun *run);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void stopPreview();
    void showPaths(const QString &in, const QString &out);
    void centreOverMainWindow();

    RunProgressPanel panel_;
    std::unique_ptr<DecodeEngine> engine_;
    bool engineHasInput_ = false;
    QString previewFile_; // the file the latest preview opened
    QPointer<DecodeRun> run_;
};
