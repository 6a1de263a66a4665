#pragma once

#include <QString>
#include <functional>

class JobList;
class QWidget;

// The shape every batch shares: work on entry 0 of the queue; before each
// file set the main window's caption to verb + " n of m"; after each file
// that went well delete entry 0 and show the count left; stop at the first
// that did not; then show verb + " Done" or verb + " Canceled", re-read the
// page's files, and put the caption and the application's title back.
struct QueueBatch {
    QString verb; // "Encoding", "Decoding", "Converting"
    JobList *queue = nullptr;
    QWidget *mainWindow = nullptr; // its caption counts the files (may be null)
    // After the caption is set, before entry 0 is worked on.
    std::function<void()> beforeEachFile;
    // Works on the queue's entry 0; true to go on with the next file.
    std::function<bool(const QString &fullPath)> runHead;
    // Before entry 0 leaves the queue after it went well (pending tags, ...).
    std::function<void()> beforeRemoval;
    std::function<void(int left)> showCount;
    std::function<void()> rereadSources;
    // When the loop has ended, before the outcome box: undoes what the batch
    // changed for its run (also after a cancel or a failure).
    std::function<void()> beforeBox;
    // Put the caption and the application's title back before the outcome
    // box instead of after it.
    bool captionBackBeforeBox = false;
};

// Runs the batch; an empty queue does nothing at all. True when every file
// went well.
bool RunQueueBatch(const QueueBatch &batch);
