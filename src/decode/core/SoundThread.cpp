#include "decode/core/SoundThread.h"

#include <QMetaObject>
#include <QPointer>
#include <QSemaphore>

SoundThread::SoundThread() : thread_(std::make_unique<QThread>())
{
    thread_->setObjectName(QStringLiteral("sound"));
    home_ = new QObject;
    home_->moveToThread(thread_.get());
    thread_->start();
}

SoundThread::~SoundThread()
{
    // Queued after all earlier work: the objects (and their sinks) go first,
    // then the loop ends.
    QObject *home = home_;
    QMetaObject::invokeMethod(home, [home] {
        delete home;
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    thread_->wait();
}

void SoundThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(home_, std::move(work), Qt::QueuedConnection);
}

void SoundThread::adopt(QObject *object)
{
    object->moveToThread(thread_.get());
    QPointer<QObject> home = home_;
    post([object, home] { object->setParent(home); });
}

void SoundThread::release(QObject *object)
{
    // Deleted at once when it runs; the object never outlives the home.
    QPointer<QObject> alive = object;
    post([alive] { delete alive.data(); });
}

void SoundThread::flush()
{
    QSemaphore done;
    post([&done] { done.release(); });
    done.acquire();
}
