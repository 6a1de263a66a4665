#pragma once

#include "decode/core/DecoderSettings.h"

#include <QStringList>

#include <functional>

class JobList;
class QWidget;
class TDecForm;

// What the decoding batch works with.
struct DecodeBatchContext {
    JobList *queue = nullptr;
    QWidget *mainWindow = nullptr; // its caption counts the files
    TDecForm *decoder = nullptr;
    std::function<DecoderSettings()> readSettings; // read afresh for every file
    std::function<void(int left)> showCount;
    std::function<void()> rereadSources;
    // The full paths queued on every page.
    std::function<QStringList()> queuedSources;
    // How many files run at once: 1 shows each file's decoding window; more,
    // the batch window (queues/WindowBatch.h).
    int filesAtOnce = 1;
};

// Decodes the queue, entry 0 first, each file into the decoder output
// directory under its own name with the format as extension; stops at the
// first file that is cancelled or fails, which stays queued (a No to the
// question about a damaged source is a cancel). An output that this batch has
// already written, or a file queued as a source on any page, is asked about
// before it is replaced, even when existing files are always overwritten.
void RunDecodeBatch(const DecodeBatchContext &context);
