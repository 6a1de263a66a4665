#pragma once

#include "decode/core/DecoderSettings.h"
#include "encode/core/EncoderSettings.h"

#include <QString>
#include <functional>

class JobList;
class QWidget;
class TDecForm;

// The converter's two directories on the "Configure" page, as they stand now.
struct ConverterDirs {
    QString temporaryDir;   // where the temporary WAV files go (below it, see ConvertWorkspace.h)
    QString outputDir;      // where the new MP3 files go; ends in '/'
};

// What the conversion batch works with.
struct ConvertBatchContext {
    JobList *queue = nullptr;
    QWidget *mainWindow = nullptr;   // its caption counts the files
    TDecForm *decoder = nullptr;
    QString startDir;                // ends in '/'; the encoder programs lie below it
    // Read afresh for every file.
    std::function<ConverterDirs()> readDirs;
    std::function<DecoderSettings()> readDecoderSettings;   // its priority is used
    std::function<EncoderSettings()> readEncoderSettings;
    // The "Delete source files after encoding" box: read, and set.
    std::function<bool()> deleteSourceTicked;
    std::function<void(bool)> setDeleteSource;
    // Writes the pending tags of queue entry 0 into its new MP3 file in
    // outputDir and drops the pending entry.
    std::function<void(const QString &outputDir)> writePendingTags;
    // Drops the pending tags of queue entry 0 unwritten (its output is one
    // this batch made, kept at the user's word).
    std::function<void()> dropPendingTags;
    std::function<void(int left)> showCount;
    std::function<void()> rereadSources;
};

// Converts the queue, entry 0 first: each MP3 file is decoded into a
// temporary WAV file of the conversion's own, that WAV encoded into the
// converter output directory under the source's name, and the file's pending
// tags written into the new MP3 file; then it leaves the queue. A damaged
// source is asked about before its encode stage (the decoding window asks);
// a No ends the batch as a Cancel does. The first
// file that is cancelled or fails at either stage ends the batch and stays
// queued with its tags; every temporary WAV the batch wrote is removed,
// except the partial one of a cancelled decode (the next conversion of that
// file replaces it). "Delete source files after encoding" is ticked while the
// batch runs and restored at its end. Between files the waiting window
// messages are processed once, with no user input among them. An output that
// this batch has already made is asked about before it is replaced, even when
// existing files are always overwritten. Ends with "Converting Done" or
// "Converting Canceled". An empty queue does nothing at all.
void RunConvertBatch(const ConvertBatchContext &context);
