#pragma once

#include "encode/core/OutputCheck.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

// Runs CheckEncodedOutput on a thread of its own, so that the thread that
// owns this object (the user-interface thread) stays free while a whole file
// is decoded; the verdict comes back through `finished` on the owner's thread.
class BackgroundOutputCheck : public QObject {
    Q_OBJECT
public:
    explicit BackgroundOutputCheck(QObject *parent = nullptr);
    ~BackgroundOutputCheck() override; // calls an active check off and waits for its thread

    // Starts a check; nothing when one is active. With InHalves the check
    // uses a second thread of its own for part of the decoding.
    void start(const QString &output, const QString &source, const OutputExpectation &expected,
               OutputDecoding decoding = OutputDecoding::InHalves);
    // Calls the active check off: it ends soon, with a verdict marked aborted.
    void abort();
    bool isActive() const { return active_; }

signals:
    void finished(const OutputVerdict &verdict);

private:
    void join();

    std::thread thread_;
    std::shared_ptr<std::atomic_bool> abort_;
    bool active_ = false;
};
