#pragma once

#include "batch/core/RunResult.h"

#include <QObject>
#include <QString>

// The work on one file of a batch (an encoder run, a decode, a conversion):
// started once, cancelled at any time, reporting its progress and its end.
// Everything is called, and every signal arrives, on the thread that owns
// the run; start() and cancel() return at once.
//
// A run asks its questions and shows its failure through the RunQuestions it
// was made with, never through a box of its own, so that several runs of one
// batch never open two boxes at once.
class FileRun : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FileRun() override = default;

    // Begins the work. finished() follows exactly once, never from inside
    // start() itself.
    virtual void start() = 0;
    // Stops the work as soon as it can: a running program is killed, a
    // question of this run still waiting is answered No. finished() follows
    // (Cancelled, unless the run had already ended otherwise).
    virtual void cancel() = 0;

    // The user's file this run works on, as boxes and progress rows name it.
    virtual QString shownSource() const = 0;
    // The file this run publishes (its final name), empty when not known.
    virtual QString output() const = 0;

signals:
    // `done` of `total` units (total > 0); the units are the run's own.
    void progressed(qint64 done, qint64 total);
    void finished(const RunResult &result);
};
