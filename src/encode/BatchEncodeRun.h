#pragma once

#include "common/RunResult.h"
#include "encode/core/EncoderSettings.h"

#include <QString>

#include <functional>

class BatchOutputs;
class QWidget;

// One encoder run of a batch (encoding or conversion) into `out`: an output
// this batch wrote for an earlier entry is asked about before it is replaced,
// and what the run wrote joins the batch's outputs.
struct BatchEncodeRun {
    RunResult result;
    bool keptOwnOutput = false;   // the user kept an output this batch wrote earlier
};

BatchEncodeRun EncodeInBatch(BatchOutputs &made, const QString &source, const QString &out,
                             const QString &outputDir, EncoderSettings settings, const QString &startDir,
                             QWidget *mainWindow);

// The pending tags of the entry that leaves the queue: written into its new
// output, or dropped where the output kept belongs to another source.
void SettlePendingTags(const BatchEncodeRun &run, const QString &outputDir,
                       const std::function<void(const QString &outputDir)> &writePendingTags,
                       const std::function<void()> &dropPendingTags);
