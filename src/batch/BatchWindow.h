#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QList>

#include <map>

class BatchRunner;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;
struct RunResult;

// The window of a batch that works on several files at once: a row per
// running file (its name and a progress bar of its own), the whole batch's
// progress (files done of the total, and a bar weighted by the sources'
// lengths in bytes), the time elapsed and an estimate of the time left, and
// one Cancel for the whole batch. It only shows the runner; while the runner
// runs, the main window's caption (when given) names the running files:
// "Encoding A-B of M", or "Encoding A of M" while one runs.
class BatchWindow : public QDialog {
    Q_OBJECT
public:
    BatchWindow(BatchRunner &runner, const QString &verb, QWidget *captioned, QWidget *parent = nullptr);
    ~BatchWindow() override;

    // The caption for the running files' numbers (ascending, not empty) of `total`.
    static QString caption(const QString &verb, const QList<int> &running, int total);
    // The accessible name of a running file's bar.
    static QString rowBarName(const QString &fileName);

    QLabel *doneLabel;
    QProgressBar *overallBar;
    QLabel *elapsedLabel;
    QLabel *leftLabel;
    QPushButton *cancelButton;

    // The running files' bars, by file number.
    QProgressBar *rowBar(int number) const;
    int rowCount() const { return int(rows_.size()); }

protected:
    // Escape and the window's close button cancel the batch; the window
    // closes when the batch has ended.
    void reject() override;

private:
    struct Row {
        QWidget *widget = nullptr;
        QProgressBar *bar = nullptr;
        double fraction = 0;
    };
    void fileStarted(int number, const QString &fullPath);
    void fileProgressed(int number, qint64 done, qint64 total);
    void fileFinished(int number);
    void weighSources();
    void showOverall();
    void showTimes();
    void showCaption();

    BatchRunner &runner_;
    QString verb_;
    QWidget *captioned_;
    QVBoxLayout *rowsLayout_;
    QTimer *clock_;
    // Progress reports come with every line an encoder prints: the bars are
    // drawn from the latest ones at most every 40 ms, which leaves the cores
    // to the files' work.
    QTimer *redraw_;
    void showRows();
    QElapsedTimer elapsed_;
    std::map<int, Row> rows_;
    QList<qint64> weights_; // by number - 1
    qint64 totalWeight_ = 0;
    qint64 endedWeight_ = 0;
    int ended_ = 0;
    double progress_ = 0; // of the whole batch, 0..1
};
