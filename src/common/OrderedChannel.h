#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

// Carries events from worker threads to the thread of a receiver object.
//
// Events reach the handler on the receiver's thread strictly in the order they
// were posted and one at a time: while the handler runs, also when it opens a
// nested event loop such as a modal box, the next event waits in the queue and
// is delivered only after the handler has returned. Never re-entrant.
//
// Producers (any thread) post events; one that must not run ahead of the
// receiver waits for room first. The receiver can ask its producers to stop:
// from then on waitForRoom answers false and postUnlessStopped drops the event,
// so that nothing a producer hands over after the request slips through.
// Closing the channel (the receiver is going away) drops what is queued and
// every later post; nothing is delivered after that or after the receiver has
// been destroyed.
//
// Make it with std::make_shared: producers keep it alive with a shared_ptr.
template<typename Event> class OrderedChannel : public std::enable_shared_from_this<OrderedChannel<Event>> {
public:
    using Handler = std::function<void(Event &)>;

    OrderedChannel(QObject *receiver, Handler handler)
        : receiver_(receiver)
        , handler_(std::move(handler))
    {}

    // Any thread. False when the channel is closed.
    bool post(Event event) { return append(std::move(event), false); }
    // Any thread. Drops the event (false) once a stop was requested.
    bool postUnlessStopped(Event event) { return append(std::move(event), true); }

    // Producer side. Waits while `capacity` events are queued; false when the
    // producer is to end instead (stop requested, or the channel closed).
    bool waitForRoom(std::size_t capacity)
    {
        QMutexLocker lock(&mutex_);
        while (!closed_ && !stopRequested_ && queue_.size() >= capacity)
            spaceFree_.wait(&mutex_);
        return !closed_ && !stopRequested_;
    }

    bool stopRequested() const
    {
        QMutexLocker lock(&mutex_);
        return closed_ || stopRequested_;
    }

    // Receiver side. Asks the producers to stop and removes the queued events
    // for which `drop` is true.
    template<typename Predicate> void requestStop(Predicate drop)
    {
        QMutexLocker lock(&mutex_);
        stopRequested_ = true;
        std::erase_if(queue_, drop);
        spaceFree_.wakeAll();
    }

    // Receiver side, when no producer runs: the next producer starts afresh.
    void clearStop()
    {
        QMutexLocker lock(&mutex_);
        stopRequested_ = false;
    }

    // Receiver side. Lets `change` edit the queue under the lock (for an event
    // that must go to a particular place), then delivers what it holds.
    template<typename Change> void modify(Change change)
    {
        QMutexLocker lock(&mutex_);
        if (closed_)
            return;
        change(queue_);
        spaceFree_.wakeAll();
        if (!queue_.empty())
            scheduleLocked();
    }

    // Receiver side, before the receiver goes away: nothing more is delivered.
    void close()
    {
        QMutexLocker lock(&mutex_);
        closed_ = true;
        queue_.clear();
        spaceFree_.wakeAll();
    }

private:
    bool append(Event event, bool unlessStopped)
    {
        QMutexLocker lock(&mutex_);
        if (closed_ || (unlessStopped && stopRequested_))
            return false;
        queue_.push_back(std::move(event));
        // The receiver schedules the rest itself after each handler.
        if (queue_.size() == 1)
            scheduleLocked();
        return true;
    }

    // Under the lock and while open, so the receiver still exists; Qt drops
    // the call if it is destroyed before the call runs.
    void scheduleLocked()
    {
        QMetaObject::invokeMethod(
            receiver_,
            [weak = this->weak_from_this()] {
                if (const auto self = weak.lock())
                    self->deliverNext();
            },
            Qt::QueuedConnection);
    }

    void deliverNext()
    {
        Q_ASSERT(QThread::currentThread() == receiver_->thread());
        if (delivering_)
            return; // the handler that runs now schedules the next one
        Event event;
        {
            QMutexLocker lock(&mutex_);
            if (closed_ || queue_.empty())
                return;
            event = std::move(queue_.front());
            queue_.pop_front();
            spaceFree_.wakeAll();
        }
        const auto keepAlive = this->shared_from_this();
        const QPointer<QObject> receiverAlive(receiver_);
        delivering_ = true;
        handler_(event);
        if (!receiverAlive)
            return; // the handler discarded the receiver
        delivering_ = false;
        QMutexLocker lock(&mutex_);
        if (!closed_ && !queue_.empty())
            scheduleLocked();
    }

    mutable QMutex mutex_;
    QWaitCondition spaceFree_;
    std::deque<Event> queue_;
    bool closed_ = false;
    bool stopRequested_ = false;

    QObject *const receiver_;
    const Handler handler_;
    bool delivering_ = false; // receiver thread only
};
