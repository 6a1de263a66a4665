#pragma once

#include <QList>
#include <QObject>

#include <initializer_list>

class QSocketNotifier;

// Turns the signals given into a Qt signal on the thread that made it: the
// handler only writes the signal's number into a pipe (the one thing it may
// do), and a notifier on the pipe's other end reports it from the event loop.
// The handlers are installed without SA_RESTART, so a read waiting on the
// terminal (a question) returns and the event loop sees the signal.
//
// One at a time in a process; the handlers are set back to the default when
// it goes.
class SignalPipe : public QObject {
    Q_OBJECT
public:
    explicit SignalPipe(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~SignalPipe() override;

    // False when the pipe could not be made (no signal is caught then).
    bool isOpen() const { return readEnd_ >= 0; }

signals:
    void received(int signalNumber);

private:
    void drain();

    int readEnd_ = -1;
    QList<int> signals_;
    QSocketNotifier *notifier_ = nullptr;
};
