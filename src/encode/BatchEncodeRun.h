#pragma once

#include "common/RunResult.h"
#include "encode/core/EncodeRunOptions.h"
#include "encode/core/EncoderSettings.h"
#include "queues/core/BatchOutputs.h"

#include <QHash>

#include <QString>

#include <functional>

class QWidget;
class RunQuestions;

// One entry of a batch (encoding or conversion) for one encoder run.
struct BatchEncodeJob {
    QString source;      // the WAV file encoded
    QString shownSource; // the user's file the boxes name; the source when empty
    QString ownSource;   // the queued file of the entry (its own output may replace it)
    QString out;         // the output file
    QString outputDir;   // empty or ending in '/'
};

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

// What one encoder run of a batch gave.
struct BatchEncodeRun {
    RunResult result;
    // The user kept a file the batch guards (queues/core/BatchOutputs.h): an
    // output of this batch or a queued source. It keeps its own tags.
    bool keptGuarded = false;
};

// Runs the encoder for the entry: an existing output that the batch guards is
// asked about even with "Always overwrite"; the entry's pending tags go into
// the new file before it is published; what the run wrote joins the batch's
// outputs.
BatchEncodeRun EncodeInBatch(BatchOutputs &made, const BatchEncodeJob &job, EncoderSettings settings,
                             const QString &startDir, QWidget *mainWindow,
                             const WritePendingTagsInto &writeTags);

// The pending tags of the entry that leaves the queue after `run`: already in
// its new output; written into the existing output the user kept (the file
// counts as done); or, where the file kept is one the batch guards, dropped
// unwritten. dropPendingTags is called in every case, so the pending entry
// leaves with its queue entry.
void SettlePendingTags(const BatchEncodeRun &run, const QString &out, const WritePendingTagsInto &writeTags,
                       const std::function<void()> &dropPendingTags);

// What the encoder runs of one batch share when several files run at once
// (the encoding batch, the conversion's encode stage): the outputs made, the
// guard of those and of queued sources, and the pending tags of each file,
// settled as SettlePendingTags does for one file at a time. Boxes go through
// the batch's question queue.
class SharedEncodeBatch {
public:
    SharedEncodeBatch(std::function<QStringList()> queuedSources, QueuedPendingTags tags);

    // The options of the encoder run of the queued `ownSource` that writes
    // `out`: its guard (asked at the run's start), its tags written into the
    // staged file before it is published, one check thread.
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
};
