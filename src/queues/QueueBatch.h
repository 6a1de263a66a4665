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
    QString verb;                    // "Encoding", "Decoding", "Converting"
    JobList *queue = nullptr;
    QWidget *mainWindow = nullptr;   // its caption counts the files (may be null)
    // Works on the queue's entry 0; true to go on with the next file.
    std::function<bool(const QString &fullPath)> runHead;
    // Before entry 0 leaves the queue after it went well (pending tags, ...).
    std::function<void()> beforeRemoval;
    std::function<void(int left)> showCount;
    std::function<void()> rereadSources;
};

// Runs the batch; an empty queue does nothing at all. True when every file
// went well.
bool RunQueueBatch(const QueueBatch &batch);
