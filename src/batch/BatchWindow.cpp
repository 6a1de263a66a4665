/*
 * Shows a running batch in a modal dialog, taking every figure from the runner's signals and
 * counts. fileStarted adds a row per file in number order, fileProgressed only records that row's
 * fraction and arms a 40 ms single-shot redraw, and fileFinished removes the row and adds the
 * file's byte weight to the ended total. The overall bar weighs each file by its source's size in
 * bytes, read once at the first start or finish. A one-second clock refreshes the elapsed and
 * remaining times.
 */
#include "batch/BatchWindow.h"

#include "batch/core/BatchRunner.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Every bar runs 0..1000, so a fraction shows to a tenth of a percent; the row bars and the
// overall bar both scale by this.
constexpr int kBarSteps = 1000;

// Minutes and two-digit seconds with no hour field, the leftover milliseconds dropped: 125400 ms
// is 125 s, "2:05"; 4000000 ms is "66:40".
QString Duration(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// The timers start here, so elapsed time counts from the dialog's construction rather than from
// exec().
BatchWindow::BatchWindow(BatchRunner &runner, const QString &verb, QWidget *captioned, QWidget *parent)
    : QDialog(parent)
    , runner_(runner)
    , verb_(verb)
    , captioned_(captioned)
{
    setObjectName(QStringLiteral("BatchForm"));
    setWindowTitle(verb);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    rowsLayout_ = new QVBoxLayout;
    layout->addLayout(rowsLayout_);

    doneLabel = new QLabel(this);
    doneLabel->setObjectName(QStringLiteral("doneLabel"));
    overallBar = new QProgressBar(this);
    overallBar->setObjectName(QStringLiteral("overallBar"));
    overallBar->setAccessibleName(QStringLiteral("Whole batch"));
    overallBar->setRange(0, kBarSteps);
    overallBar->setValue(0);
    elapsedLabel = new QLabel(this);
    elapsedLabel->setObjectName(QStringLiteral("elapsedLabel"));
    leftLabel = new QLabel(this);
    leftLabel->setObjectName(QStringLiteral("leftLabel"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    layout->addWidget(doneLabel);
    layout->addWidget(overallBar);
    auto *times = new QHBoxLayout;
    times->addWidget(elapsedLabel);
    times->addStretch(1);
    times->addWidget(leftLabel);
    layout->addLayout(times);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // The button disables itself, so a second click or a later reject() cancels nothing more; the
    // dialog stays open until it is accepted when the batch ends.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        cancelButton->setEnabled(false);
        runner_.cancel();
    });
    connect(&runner_, &BatchRunner::fileStarted, this, &BatchWindow::fileStarted);
    connect(&runner_, &BatchRunner::fileProgressed, this, &BatchWindow::fileProgressed);
    // The result is dropped: however a file ended, its row goes and its full weight counts as
    // ended.
    connect(&runner_, &BatchRunner::fileFinished, this,
            [this](int number, const QString &, const RunResult &) { fileFinished(number); });

    // The clock moves on while no file reports.
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &BatchWindow::showTimes);
    clock_->start();
    // Single-shot and started only when idle, so a burst of reports within 40 ms gives one redraw.
    redraw_ = new QTimer(this);
    redraw_->setSingleShot(true);
    redraw_->setInterval(40);
    connect(redraw_, &QTimer::timeout, this, &BatchWindow::showRows);
    elapsed_.start();
    // Shows zero progress and "estimating" before any file starts.
    showOverall();
    showTimes();
}

BatchWindow::~BatchWindow() = default;

// Running {3, 4, 5} of 12 with "Encoding" gives "Encoding 3-5 of 12"; {7} gives "Encoding 7 of
// 12". Only the lowest and highest count, so gaps do not show. `running` must not be empty: its
// minimum and maximum are dereferenced unchecked.
QString BatchWindow::caption(const QString &verb, const QList<int> &running, int total)
{
    const int lowest = *std::min_element(running.begin(), running.end());
    const int highest = *std::max_element(running.begin(), running.end());
    const QString numbers = lowest == highest
        ? QString::number(lowest)
        : QString::number(lowest) + QLatin1Char('-') + QString::number(highest);
    return verb + QLatin1Char(' ') + numbers + QStringLiteral(" of ") + QString::number(total);
}

QString BatchWindow::rowBarName(const QString &fileName)
{
    return QStringLiteral("Progress of ") + fileName;
}

// Null unless the file is running: a row exists only between its start and its finish.
QProgressBar *BatchWindow::rowBar(int number) const
{
    const auto it = rows_.find(number);
    return it == rows_.end() ? nullptr : it->second.bar;
}

// Escape and the close button only click Cancel, once; the dialog is left open until it is
// accepted.
void BatchWindow::reject()
{
    if (cancelButton->isEnabled())
        cancelButton->click();
}

// Weights are taken once, at the first start or finish, and the guard makes later calls return at
// once. A source weighs its size in bytes at that moment.
void BatchWindow::weighSources()
{
    if (!weights_.isEmpty() || runner_.total() == 0)
        return;
    weights_.reserve(runner_.total());
    for (int number = 1; number <= runner_.total(); ++number) {
        // An empty or unreadable source still counts as a little work.
        const qint64 size = std::max<qint64>(1, QFileInfo(runner_.pathOf(number)).size());
        weights_.append(size);
        totalWeight_ += size;
    }
}

void BatchWindow::fileStarted(int number, const QString &fullPath)
{
    weighSources();
    const QString name = QFileInfo(fullPath).fileName();
    Row row;
    row.widget = new QWidget(this);
    auto *layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(name, row.widget);
    label->setMinimumWidth(140);
    row.bar = new QProgressBar(row.widget);
    row.bar->setRange(0, kBarSteps);
    row.bar->setValue(0);
    row.bar->setAccessibleName(rowBarName(name));
    label->setBuddy(row.bar);
    layout->addWidget(label, 1);
    layout->addWidget(row.bar, 2);
    // The rows stand in the files' order.
    int position = 0;
    for (const auto &[other, shown] : rows_)
        position += other < number ? 1 : 0;
    rowsLayout_->insertWidget(position, row.widget);
    rows_[number] = row;
    showOverall();
    showCaption();
}

void BatchWindow::fileProgressed(int number, qint64 done, qint64 total)
{
    const auto it = rows_.find(number);
    // Reports for a file without a row, or with no positive total, are ignored; clamping keeps a
    // done beyond the total from overfilling the bar.
    if (it == rows_.end() || total <= 0)
        return;
    it->second.fraction = std::clamp(double(done) / double(total), 0.0, 1.0);
    // Only the fraction is stored here; the bars are drawn when the redraw timer fires.
    if (!redraw_->isActive())
        redraw_->start();
}

void BatchWindow::showRows()
{
    for (const auto &[number, row] : rows_)
        row.bar->setValue(int(row.fraction * kBarSteps));
    showOverall();
}

void BatchWindow::fileFinished(int number)
{
    weighSources();
    const auto it = rows_.find(number);
    if (it != rows_.end()) {
        // Deleting the row's widget takes it, its label and its bar out of rowsLayout_.
        delete it->second.widget;
        rows_.erase(it);
    }
    // Whatever its outcome, the file's share of the work is over.
    ++ended_;
    // A number outside 1..total adds no weight, which keeps weights_ from being indexed out of
    // range.
    if (number >= 1 && number <= weights_.size())
        endedWeight_ += weights_.at(number - 1);
    showOverall();
    showCaption();
}

void BatchWindow::showOverall()
{
    doneLabel->setText(QStringLiteral("%1 of %2 files done").arg(runner_.doneCount()).arg(runner_.total()));
    // Ended files count fully and running ones by their fraction: sources of 100, 300 and 600
    // bytes, file 1 ended and file 2 half done, give (100 + 150) / 1000 = 0.25, bar 250.
    double worked = double(endedWeight_);
    for (const auto &[number, row] : rows_)
        if (number >= 1 && number <= weights_.size())
            worked += row.fraction * double(weights_.at(number - 1));
    // Before the sources are weighed, totalWeight_ is 0 and the progress stays 0.
    progress_ = totalWeight_ > 0 ? std::clamp(worked / double(totalWeight_), 0.0, 1.0) : 0.0;
    overallBar->setValue(int(progress_ * kBarSteps));
}

void BatchWindow::showTimes()
{
    const qint64 spent = elapsed_.elapsed();
    elapsedLabel->setText(QStringLiteral("Elapsed: ") + Duration(spent));
    // What is left goes at the pace the work so far went.
    if (progress_ > 0)
        leftLabel->setText(QStringLiteral("Time left: ")
                           + Duration(qint64(spent * (1 - progress_) / progress_)));
    else
        leftLabel->setText(QStringLiteral("Time left: estimating"));
}

void BatchWindow::showCaption()
{
    const QList<int> running = runner_.runningNumbers();
    // The caption changes only while some file runs, so once every file has ended it keeps its
    // last text.
    if (captioned_ && !running.isEmpty())
        captioned_->setWindowTitle(caption(verb_, running, runner_.total()));
}
