#pragma once

#include "decode/core/DecodeMessages.h"
#include "decode/core/DecodeWorker.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>

// The command queue between the engine and its decoding thread, and the
// thread's loop: take the next command, else decode a chunk while playing,
// else sleep until woken. A retired thread leaves the loop between two steps
// with every state kept, so that a fresh thread can carry on where it stopped.
class DecodeLoop {
public:
    explicit DecodeLoop(DecodeWorker::Hooks hooks);

    quint64 send(DecodeCommand command); // any thread; the command's serial
    void waitUntilDone(quint64 serial);  // returns once that command was handled
    void wake();                         // something a sleeping loop waits for changed
    void retire(bool retire);            // the running thread is to leave the loop
    void Run();                          // the thread's body

    std::atomic<int> positionsInFlight{0};

private:
    QMutex mutex_;
    QWaitCondition wake_;
    QWaitCondition done_;
    std::deque<DecodeCommand> queue_;
    quint64 issued_ = 0;
    quint64 handled_ = 0;
    bool retire_ = false;
    DecodeWorker worker_;
};

// The thread that runs a DecodeLoop; it tells its kernel thread id once it runs.
class DecodeThread : public QThread {
public:
    explicit DecodeThread(std::shared_ptr<DecodeLoop> loop)
        : loop_(std::move(loop))
    {}
    int waitForThreadId();

protected:
    void run() override;

private:
    std::shared_ptr<DecodeLoop> loop_;
    QSemaphore started_;
    std::atomic<int> threadId_{0};
};
