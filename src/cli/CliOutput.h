#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <map>

// What the program prints. Standard output gets the path of each file
// written, one a line (nothing when quiet). Standard error gets the messages
// and the progress: on a terminal a line per running file with a bar and an
// overall line with the time left, redrawn in place under the messages;
// otherwise one line per finished file.
//
// Writes go straight to the descriptors; a standard output whose reader has
// gone (SIGPIPE is ignored, so the write fails) is not written to again.
class CliOutput {
public:
    CliOutput(bool liveProgress, bool quiet);

    bool liveProgress() const { return live_; }

    // A message line (or lines) on standard error, above the progress.
    void message(const QString &text);
    // Shows `question` on standard error; the progress stays away until
    // answered() says the answer was read.
    void ask(const QString &question);
    // Reads the answer line from standard input: true for one that begins
    // with y or Y.
    bool readAnswer();
    void answered();
    // The path of a file written, on standard output.
    void written(const QString &path);

    // The progress of the batch of `total` files.
    void begin(int total);
    void fileStarted(int number, const QString &source);
    void fileProgressed(int number, qint64 done, qint64 total);
    // A finished file: `line` is its line (shown on a terminal only when
    // `always`: the done files leave only the progress there).
    void fileFinished(int number, const QString &line, bool always);
    // Takes the progress lines off the terminal.
    void end();

private:
    struct Running {
        QString name;
        double fraction = 0;
    };
    void clearLive();
    void drawLive();
    void writeError(const QByteArray &bytes);
    QString overallLine() const;

    bool live_;
    bool quiet_;
    bool stdoutGone_ = false;
    bool asking_ = false;
    int drawnLines_ = 0;
    int total_ = 0;
    int finished_ = 0;
    std::map<int, Running> running_;
    QElapsedTimer clock_;
    QElapsedTimer sinceDrawn_;
};
