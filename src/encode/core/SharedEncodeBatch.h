#pragma once

#include "common/RunResult.h"
#include "encode/core/EncodeRunOptions.h"
#include "queues/core/BatchOutputs.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class RunQuestions;

// Writes the pending tags of the batch's queue entry 0 into `file`; a failure
// is a box that names `shownAs`. The pending entry stays.
using WritePendingTagsInto = std::function<void(const QString &file, const QString &shownAs)>;

// The pending tags of the queued files, found by each file's full path.
struct QueuedPendingTags {
    // Writes the tags of the queued `source` into `file`: the text of the box
    // that says why when the write failed, else empty. They stay pending.
    std::function<QString(const QString &source, const QString &file, const QString &shownAs)> write;
    // Drops the tags of the queued `source`: it leaves the queue.
    std::function<void(const QString &source)> drop;

    // Writes the tags of `source` into `file`, a failure in its box at once.
    WritePendingTagsInto writerFor(const QString &source) const;
};

// What the encoder runs of one batch share when several files run at once
// (the encoding batch, the conversion's encode stage): the outputs made, the
// guard of those and of queued sources, and the pending tags of each file,
// settled as SettlePendingTags does for one file at a time. Boxes go through
// the batch's question queue.
class SharedEncodeBatch {
public:
    // filesAtOnce: how many files the batch runs at once; with more than one,
    // each output's check decodes on one thread.
    SharedEncodeBatch(std::function<QStringList()> queuedSources, QueuedPendingTags tags, int filesAtOnce);

    // The options of the encoder run of the queued `ownSource` that writes
    // `out`: its guard (asked at the run's start), its tags written into the
    // staged file before it is published, its check's threads.
    EncodeRunOptions optionsFor(const QString &ownSource, const QString &out, RunQuestions &questions);
    // The run of `ownSource` ended: an output it published joins the outputs.
    void ended(const QString &ownSource, const RunResult &result);
    // Before the queued `ownSource` leaves the queue.
    void beforeRemoval(const QString &ownSource, const RunResult &result, RunQuestions &questions);

private:
    struct Entry {
        QString out;
        bool guarded = false; // as the run's start found it
    };
    BatchOutputs made_;
    QueuedPendingTags tags_;
    QHash<QString, Entry> entries_;
    int checkThreads_;
};
