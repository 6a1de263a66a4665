#pragma once

#include "decode/core/DecoderSettings.h"
#include "encode/BatchEncodeRun.h"
#include "encode/core/EncoderSettings.h"

#include <QString>
#include <functional>

class JobList;
class QWidget;
class TDecForm;

// The converter's two directories on the "Configure" page, as they stand now.
struct ConverterDirs {
    QString temporaryDir; // where the temporary WAV files go (below it, see ConvertWorkspace.h)
    QString outputDir;    // where the new MP3 files go; ends in '/'
};

// What the conversion batch works with.
struct ConvertBatchContext {
    JobList *queue = nullptr;
    QWidget *mainWindow = nullptr; // its caption counts the files
    TDecForm *decoder = nullptr;
    QString startDir; // ends in '/'; the encoder programs lie below it
    // Read afresh for every file.
    std::function<ConverterDirs()> readDirs;
    std::function<DecoderSettings()> readDecoderSettings; // its priority is used
    std::function<EncoderSettings()> readEncoderSettings;
    // The "Delete source files after encoding" box: read, and set.
    std::function<bool()> deleteSourceTicked;
    std::function<void(bool)> setDeleteSource;
    // The queued files' pending tags: written into a new MP3 file before it
    // is published, or into an existing one the user kept; dropped as the
    // file leaves the queue.
    QueuedPendingTags pendingTags;
    // How many files run at once: 1 shows each file's decoding and progress
    // windows; more, the batch window (queues/WindowBatch.h).
    int filesAtOnce = 1;
    // The full paths queued on every page.
    std::function<QStringList()> queuedSources;
    std::function<void(int left)> showCount;
    std::function<void()> rereadSources;
};

// Converts the queue, entry 0 first: each MP3 file is decoded into a
// temporary WAV file in a fresh private directory of its own
// (ConvertWorkspace.h), that WAV encoded into the converter output directory
// under the source's name, and the file's pending tags written into the new
// MP3 file before it replaces anything under that name (a source converted in
// place stays whole until then); then it leaves the queue. A damaged source
// is asked about before its encode stage (the decoding window asks); a No
// ends the batch as a Cancel does. The encode stage's boxes name the queued
// MP3 file. The first file that is cancelled or fails at either stage ends
// the batch and stays queued with its tags; each file's directory goes with
// everything in it as its run ends, whatever the outcome. "Delete source
// files after encoding" is ticked while the
// batch runs and restored at its end. Between files the waiting window
// messages are processed once, with no user input among them. An output that
// this batch has already made, or a file queued as a source on any page
// (other than the entry's own source), is asked about before it is replaced,
// even when existing files are always overwritten; after a No it keeps its
// own tags. Ends with "Converting Done" or
// "Converting Canceled". An empty queue does nothing at all.
void RunConvertBatch(const ConvertBatchContext &context);
