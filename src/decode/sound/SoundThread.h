#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <set>

// A thread of its own for sound sinks. A PulseAudio sink of Qt 6.4 waits for
// the sound server inside its start and its suspend (and a start whose stream
// fails never returns), so no sink lives on the user-interface thread: the
// owner posts work here and never waits for it.
//
// Work posted runs on this thread one item at a time, in the order posted. A
// sink's destructor runs the thread's events in a loop of its own; work posted
// meanwhile waits until the item that destroyed the sink has returned, so no
// object is entered again or destroyed twice. Objects handed over with adopt()
// live here and are destroyed here: by release(), or at the latest by the
// destructor, which destroys every one still alive (stopping their sinks) and
// then ends the thread. Make and destroy it before the application object.
class SoundThread {
public:
    SoundThread();
    ~SoundThread();
    SoundThread(const SoundThread &) = delete;
    SoundThread &operator=(const SoundThread &) = delete;

    // Runs `work` on this thread, after everything posted before.
    void post(std::function<void()> work);
    // Moves a parentless object onto this thread; it is destroyed here, by
    // release() or at the latest by the destructor.
    void adopt(QObject *object);
    // Destroys an adopted object on this thread after the work posted before.
    void release(QObject *object);
    // Waits until everything posted so far has run (tests only).
    void flush();

private:
    struct Queue;
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<Queue> queue_;
    QObject *home_ = nullptr; // lives on the thread; runs the queue
};
