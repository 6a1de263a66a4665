#pragma once

#include "encode/core/EncodeRun.h"

#include "ui/RunProgressPanel.h"

#include <QDialog>
#include <QPointer>


// The progress window of one encoder run (encode/core/EncodeRun.h): which
// file goes into which target, the run's progress and Cancel, which cancels
// the run. It shows itself once the run starts its encoder and closes when
// the run publishes its output or ends. It holds nothing of the run but the
// pointer; a fresh window is made for every run.
class EncodeProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit EncodeProgressWindow(QWidget *parent = nullptr);
    ~EncodeProgressWindow() override;

    // Shows `run`: its source and output paths, its progress; Cancel cancels
    // it. With `modal` the window opens application-modal when the run
    // starts its encoder.
    void follow(EncodeRun *run, bool modal = true);
    EncodeRun *run() const { return run_; }
    // Places the window over the middle of `window` (its frame included) when shown.
    void placeOver(QWidget *window);
    // True once the window's run has got past its encoder and its check.
    bool finished() const { return closed_; }

    // The window's rows (see ui/RunProgressPanel.h), for assistive tools and tests.
    const RunProgressPanel &panel() const { return panel_; }

    void onCancel();

    // Escape closes nothing while the run is active.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void centreOverTarget();
    void showProgress(qint64 done, qint64 total);
    // The run needs the window no more: it closes.
    void finish();

    RunProgressPanel panel_;
    QPointer<EncodeRun> run_;
    QPointer<QWidget> placeOver_;
    bool closed_ = false;
};
