/*
 * Queue and thread loop share one mutex over the queue, the serial counters and the retire flag.
 * wake_ rouses Run for a command, a retire or work the worker can do, and done_ rouses
 * waitUntilDone.
 */
#include "decode/core/DecodeLoop.h"

#include "decode/core/ThreadNice.h"

DecodeLoop::DecodeLoop(DecodeWorker::Hooks hooks)
    : worker_([&] {
        // The counter's address goes into the hooks before the worker is built from them.
        hooks.positionsInFlight = &positionsInFlight;
        return std::move(hooks);
    }())
{}

quint64 DecodeLoop::send(DecodeCommand command)
{
    QMutexLocker lock(&mutex_);
    command.serial = ++issued_;
    queue_.push_back(std::move(command));
    wake_.wakeAll();
    return issued_;
}

void DecodeLoop::waitUntilDone(quint64 serial)
{
    QMutexLocker lock(&mutex_);
    while (handled_ < serial)
        done_.wait(&mutex_);
}

void DecodeLoop::wake()
{
    QMutexLocker lock(&mutex_);
    wake_.wakeAll();
}

void DecodeLoop::retire(bool retire)
{
    QMutexLocker lock(&mutex_);
    retire_ = retire;
    wake_.wakeAll();
}

void DecodeLoop::Run()
{
    for (;;) {
        DecodeCommand command;
        bool haveCommand = false;
        {
            QMutexLocker lock(&mutex_);
            // Sleeps only while there is no retire, no command and no chunk to decode.
            while (!retire_ && queue_.empty() && !worker_.canWork())
                wake_.wait(&mutex_);
            if (retire_)
                return;
            if (!queue_.empty()) {
                command = std::move(queue_.front());
                queue_.pop_front();
                haveCommand = true;
            }
        }
        if (!haveCommand) {
            worker_.work();
            continue;
        }
        worker_.handle(command);
        QMutexLocker lock(&mutex_);
        // Serials are handled in order, so handled_ >= n means command n is done.
        handled_ = command.serial;
        done_.wakeAll();
    }
}

int DecodeThread::waitForThreadId()
{
    // Taking the permit and giving it back lets every later call return at once.
    started_.acquire();
    started_.release();
    return threadId_.load();
}

void DecodeThread::run()
{
    threadId_ = threadnice::CurrentThreadId();
    started_.release();
    loop_->Run();
}
