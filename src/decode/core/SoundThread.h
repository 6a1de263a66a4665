#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

// A thread of its own for sound sinks. A PulseAudio sink of Qt 6.4 waits for
// the sound server inside its start and its suspend (and a start whose stream
// fails never returns), so no sink lives on the user-interface thread: the
// owner posts work here and never waits for it.
//
// Work posted runs on this thread in the order posted. Objects handed over with
// adopt() live here and are destroyed here: the destructor destroys every one
// still alive (which stops their sinks), then ends the thread. Make and destroy
// it before the application object goes.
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

    QThread *thread() const { return thread_.get(); }

private:
    std::unique_ptr<QThread> thread_;
    QObject *home_ = nullptr;   // lives on the thread; adopted objects are its children
};
