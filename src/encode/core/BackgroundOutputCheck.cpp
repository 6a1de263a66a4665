/*
 * Runs the output check on a std::thread and posts the verdict back with a queued call on this
 * object. That call joins the thread, clears active_ and emits finished. The destructor aborts and
 * joins, and a queued call aimed at a destroyed object is not run.
 */
#include "encode/core/BackgroundOutputCheck.h"

#include <QMetaObject>

BackgroundOutputCheck::BackgroundOutputCheck(QObject *parent)
    : QObject(parent)
{}

BackgroundOutputCheck::~BackgroundOutputCheck()
{
    abort();
    join(); // its verdict, posted to this object, goes with it
}

void BackgroundOutputCheck::start(const QString &output, const QString &source,
                                  const OutputExpectation &expected, OutputDecoding decoding)
{
    if (active_)
        return;
    // Joins the previous thread before thread_ is reassigned, since assigning to a joinable
    // std::thread terminates the program.
    join();
    active_ = true;
    // Each check gets a fresh flag, captured by value, so the thread keeps its own flag even after
    // abort_ is replaced.
    abort_ = std::make_shared<std::atomic_bool>(false);
    thread_ = std::thread([this, output, source, expected, decoding, abort = abort_] {
        const OutputVerdict verdict = CheckEncodedOutput(output, source, expected, abort.get(), decoding);
        QMetaObject::invokeMethod(
            this,
            [this, verdict] {
                // The thread posted this as its last act, so the join returns promptly.
                join();
                active_ = false;
                emit finished(verdict);
            },
            Qt::QueuedConnection);
    });
}

void BackgroundOutputCheck::abort()
{
    if (abort_)
        abort_->store(true);
}

void BackgroundOutputCheck::join()
{
    if (thread_.joinable())
        thread_.join();
}
