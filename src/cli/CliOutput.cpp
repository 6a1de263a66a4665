/*
 * Prints results and progress with raw write() calls. On a live terminal, the progress is a block
 * at the bottom of standard error: one line per running file plus an overall line. Every message,
 * question or written path first erases that block with clearLive, then redraws it with drawLive.
 * drawnLines_ records how many lines the next erase must climb.
 */
#include "cli/CliOutput.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kBarWidth = 24;
constexpr qint64 kRedrawMs = 100; // how often the progress is redrawn at most

// Writes all of `bytes` to `fd`; false when the descriptor takes no more.
bool WriteAll(int fd, const QByteArray &bytes)
{
    // write() may take only part of the buffer, so this loops. EINTR is retried, while an error or
    // a zero-byte write ends with false.
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

QString Bar(double fraction)
{
    // Fraction 0.5 gives 12 '#' then 12 '.', 26 characters with the brackets.
    const int filled = int(fraction * kBarWidth);
    return QLatin1Char('[') + QString(filled, QLatin1Char('#'))
        + QString(kBarWidth - filled, QLatin1Char('.')) + QLatin1Char(']');
}

QString Percent(double fraction)
{
    // Truncates and right-aligns in three places: 0.075 gives "  7%".
    return QStringLiteral("%1%").arg(int(fraction * 100), 3);
}

QString Duration(qint64 seconds)
{
    // Minutes are unpadded and seconds take two digits: 125 gives 2:05.
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

CliOutput::CliOutput(bool liveProgress, bool quiet)
    : live_(liveProgress)
    , quiet_(quiet)
{}

void CliOutput::writeError(const QByteArray &bytes)
{
    WriteAll(STDERR_FILENO, bytes);
}

void CliOutput::message(const QString &text)
{
    clearLive();
    // The boxes' texts break their lines with a carriage return.
    QString lines = text;
    lines.replace(QLatin1Char('\r'), QStringLiteral("\n  "));
    writeError((QStringLiteral("tonewright-cli: ") + lines + QLatin1Char('\n')).toLocal8Bit());
    drawLive();
}

void CliOutput::ask(const QString &question)
{
    clearLive();
    // Holds back drawLive until answered(), so the progress cannot overwrite the question or the
    // typed answer.
    asking_ = true;
    QString text = question;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    writeError((text + QStringLiteral(" [y/N] ")).toLocal8Bit());
}

bool CliOutput::readAnswer()
{
    char answer[64] = {};
    const bool yes = std::fgets(answer, sizeof answer, stdin) && (answer[0] == 'y' || answer[0] == 'Y');
    // The prompt has no newline of its own, so on end of input without a yes one is added.
    // clearerr lets a later question read again.
    if (!yes && std::feof(stdin))
        writeError("\n");
    std::clearerr(stdin);
    return yes;
}

void CliOutput::answered()
{
    asking_ = false;
    drawLive();
}

void CliOutput::written(const QString &path)
{
    if (quiet_ || stdoutGone_)
        return;
    // Standard output may show on the same terminal: the path goes above
    // the progress too.
    clearLive();
    if (!WriteAll(STDOUT_FILENO, QFile::encodeName(path) + '\n'))
        stdoutGone_ = true;
    drawLive();
}

void CliOutput::begin(int total)
{
    total_ = total;
    clock_.start();
}

void CliOutput::fileStarted(int number, const QString &source)
{
    running_[number] = {QFileInfo(source).fileName(), 0};
    if (live_) {
        clearLive();
        drawLive();
    }
}

void CliOutput::fileProgressed(int number, qint64 done, qint64 total)
{
    const auto it = running_.find(number);
    // A total of zero or less would divide by zero, and a number not in running_ has no line to
    // update.
    if (it == running_.end() || total <= 0)
        return;
    it->second.fraction = std::clamp(double(done) / double(total), 0.0, 1.0);
    // The timer is invalid before the first draw, which lets the first update through; after that,
    // redraws come at most every 100 ms.
    if (live_ && (!sinceDrawn_.isValid() || sinceDrawn_.elapsed() >= kRedrawMs)) {
        clearLive();
        drawLive();
    }
}

void CliOutput::fileFinished(int number, const QString &line, bool always)
{
    running_.erase(number);
    ++finished_;
    clearLive();
    if (!live_ || always)
        writeError((QStringLiteral("tonewright-cli: ") + line + QLatin1Char('\n')).toLocal8Bit());
    drawLive();
}

void CliOutput::end()
{
    clearLive();
    running_.clear();
}

QString CliOutput::overallLine() const
{
    double done = finished_;
    for (const auto &[number, run] : running_)
        done += run.fraction;
    const double fraction = total_ > 0 ? done / total_ : 0;
    QString line = QStringLiteral("%1 %2 %3 of %4 files")
                       .arg(Bar(fraction), Percent(fraction))
                       .arg(finished_)
                       .arg(total_);
    const qint64 elapsedMs = clock_.elapsed();
    // With 10 s elapsed at fraction 0.4375, 10000 × 0.5625 / 0.4375 / 1000 truncates to 12 s,
    // shown as 0:12. Below 1% or one second, no estimate is shown.
    if (fraction > 0.01 && elapsedMs > 1000)
        line +=
            QStringLiteral(", %1 left").arg(Duration(qint64(elapsedMs * (1 - fraction) / fraction / 1000)));
    return line;
}

void CliOutput::clearLive()
{
    if (!live_ || drawnLines_ == 0)
        return;
    // Up to the first progress line, then everything below it goes.
    writeError(QByteArray("\r\x1b[") + QByteArray::number(drawnLines_) + "A\x1b[J");
    drawnLines_ = 0;
}

void CliOutput::drawLive()
{
    if (!live_ || total_ == 0 || asking_)
        return;
    QString text;
    for (const auto &[number, run] : running_)
        text += QStringLiteral("%1 %2 %3\n").arg(Bar(run.fraction), Percent(run.fraction), run.name.left(40));
    text += overallLine() + QLatin1Char('\n');
    writeError(text.toLocal8Bit());
    drawnLines_ = int(running_.size()) + 1;
    sinceDrawn_.start();
}
