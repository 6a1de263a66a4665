#pragma once

#include "encode/BatchEncodeRun.h"
#include "encode/core/EncoderSettings.h"

#include <QString>
#include <functional>

class JobList;
class QWidget;

// What the encoding batch works with: the encode queue, the main window whose
// caption counts the files, and the main window's parts it touches.
struct EncodeBatchContext {
    JobList *queue = nullptr;
    QWidget *mainWindow = nullptr; // caption; the progress windows are centred over it
    QString startDir;              // ends in '/'
    // Reads the encoder options as they stand now (called for every file).
    std::function<EncoderSettings()> readSettings;
    // The queued files' pending tags: written into a new MP3 file before it
    // is published, or into an existing one the user kept; dropped as the
    // file leaves the queue.
    QueuedPendingTags pendingTags;
    // How many files run at once: 1 shows each file's progress window.
    int filesAtOnce = 1;
    // The full paths queued on every page (outputs that would replace one of
    // them are asked about).
    std::function<QStringList()> queuedSources;
    // Shows the number of queued files left.
    std::function<void(int left)> showCount;
    // Re-reads the page's source file list.
    std::function<void()> rereadSources;
};

// Runs the whole encode queue, entry 0 first, each file in a modal progress
// window (with filesAtOnce above 1, that many files at once in the batch
// window, queues/WindowBatch.h); stops at the first file that is not done, which stays queued. An
// output that this batch has already made (two sources of the same name) or
// that is queued as a source on any page is asked about before it is
// replaced, even when existing files are always overwritten; kept, it keeps
// its own tags. The pending tags go into each new file before it takes its
// name. Ends
// with "Encoding Done" or "Encoding Canceled" and restores the main window's
// caption and the application's title. An empty queue does nothing at all.
void RunEncodeBatch(const EncodeBatchContext &context);
