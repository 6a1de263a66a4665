#include "decode/sound/SoundThread.h"

#include <QMetaObject>
#include <QSemaphore>

// The work not yet run, and the adopted objects still alive (touched on the
// sound thread only).
struct SoundThread::Queue {
    QMutex mutex;
    std::deque<std::function<void()>> work;
    bool running = false;        // an item runs (sound thread only)
    std::set<QObject *> adopted; // sound thread only

    // Runs what is queued, unless an item is running further up the stack.
    void drain()
    {
        if (running)
            return;
        running = true;
        for (;;) {
            std::function<void()> next;
            {
                QMutexLocker lock(&mutex);
                if (work.empty())
                    break;
                next = std::move(work.front());
                work.pop_front();
            }
            next();
        }
        running = false;
    }
};

SoundThread::SoundThread()
    : thread_(std::make_unique<QThread>())
    , queue_(std::make_shared<Queue>())
{
    thread_->setObjectName(QStringLiteral("sound"));
    home_ = new QObject;
    home_->moveToThread(thread_.get());
    thread_->start();
}

SoundThread::~SoundThread()
{
    // After all earlier work: the objects (and their sinks) go, then the loop.
    post([queue = queue_] {
        while (!queue->adopted.empty()) {
            QObject *object = *queue->adopted.begin();
            queue->adopted.erase(queue->adopted.begin());
            delete object;
        }
        QThread::currentThread()->quit();
    });
    thread_->wait();
    delete home_; // the thread has ended: nothing runs on it any more
}

void SoundThread::post(std::function<void()> work)
{
    {
        QMutexLocker lock(&queue_->mutex);
        queue_->work.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(
        home_, [queue = queue_] { queue->drain(); }, Qt::QueuedConnection);
}

void SoundThread::adopt(QObject *object)
{
    object->moveToThread(thread_.get());
    post([queue = queue_.get(), object] { queue->adopted.insert(object); });
}

void SoundThread::release(QObject *object)
{
    post([queue = queue_.get(), object] {
        if (queue->adopted.erase(object))
            delete object;
    });
}

void SoundThread::flush()
{
    QSemaphore done;
    post([&done] { done.release(); });
    done.acquire();
}
