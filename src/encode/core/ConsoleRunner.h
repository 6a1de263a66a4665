#pragma once

#include "common/OrderedChannel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

// Runs one console program with its output redirected and hands the output
// to the user-interface thread line by line.
//
// The program is started with QProcess, never through a shell: the program is
// Application without its trailing blank (the first of Arguments when
// Application is empty), its argv is Arguments. Standard output and standard
// error are merged; standard input is empty. The program runs in a process
// group of its own: when it ends for any reason (by itself, by a crash, by
// Stop) the whole group is killed, so nothing it started outlives it. The
// program is also killed when the application dies (PR_SET_PDEATHSIG; the
// signal follows the death of the worker thread that started it, which
// outlives the program).
//
// Events, all on the thread that owns the runner, strictly one at a time and
// in order: started (the command line, before the program starts), one lineRead
// per non-empty output line (CR, LF and CR LF end a line; an unfinished last
// line is never delivered), failed (a message), and done exactly once per
// run, after every other event of it. While a handler runs, also one that
// opens a nested event loop such as a modal box, the next event waits: the
// runner buffers a bounded number of lines and then stops reading, so that the
// program stalls on its full pipe until the handler returns.
//
// A program that cannot be started gives failed "Error Creating Process
// Error Code :N" (two blanks before "Error"), N being the system's error
// number (2 for a missing program, 13 for one without execute permission or a
// directory, 8 for a file that is not a program), then done; nothing is
// read. When not even a pipe can be made (no file descriptors left), failed
// says "Error Opening Pipe Error Code :N" instead.
class ConsoleRunner : public QObject {
    Q_OBJECT
public:
    explicit ConsoleRunner(QObject *parent = nullptr);
    ~ConsoleRunner() override; // suppresses further events, stops an active run and waits for it

    QString application; // the program path followed by one blank
    QString command;     // the command-line text (what started reports with application)
    QStringList
        Arguments; // the argv that Command denotes (paths each exactly one argument); used to start the process
    QThread::Priority priority = QThread::NormalPriority; // the worker's priority, never the encoder's

    void start(); // "Process Already Running" through failed when a run is active
    void stop();  // asks an active run to end; nothing when none is active
    bool isActive() const;

    // How the last run ended, valid from its done on (until the next Start).
    struct Outcome {
        bool started = false; // the program was started
        bool stopped = false; // the run was ended by stop (or by discarding the runner)
        bool crashed = false; // the program ended by a signal it did not catch
        int exitCode = 0;     // its exit status when it ended by itself
        // The program ran and ended by itself with exit status 0.
        bool succeeded() const { return started && !stopped && !crashed && exitCode == 0; }
    };
    Outcome lastOutcome() const { return outcome_; }

    // Lines kept waiting for delivery before the runner stops reading.
    static constexpr int MaxPendingEvents = 64;

signals:
    void started(const QString &commandLine);
    void lineRead(const QString &line);
    void failed(const QString &message);
    void done();

private:
    struct Event {
        enum Kind { Start, Line, Error, Done } kind = Start;
        QString text;
        Outcome outcome; // with Done
    };
    class Worker;

    void deliver(Event &event);
    void finishRun();

    std::shared_ptr<OrderedChannel<Event>> channel_; // shared with the worker thread
    Worker *worker_ = nullptr;
    bool active_ = false;
    Outcome outcome_;
};
