#pragma once

#include "common/RunResult.h"
#include "encode/core/EncoderSettings.h"
#include "encode/core/SharedEncodeBatch.h"
#include "queues/core/BatchOutputs.h"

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
