#pragma once

#include <QString>
#include <functional>

class JobList;
class QWidget;

// What every batch over a page's queue shares, one file at a time or several:
// the main window's caption counts the files while the batch runs; at its end
// verb + " Done" or verb + " Canceled" is shown, the page's files are re-read,
// and the caption and the application's title are put back.
struct BatchFrame {
    QString verb; // "Encoding", "Decoding", "Converting"
    JobList *queue = nullptr;
    QWidget *mainWindow = nullptr; // its caption counts the files (may be null)
    // After a file left the queue: shows the count left.
    std::function<void(int left)> showCount;
    std::function<void()> rereadSources;
    // When the files' work has ended, before the outcome box: undoes what the
    // batch changed for its run (also after a cancel or a failure).
    std::function<void()> beforeBox;
    // Put the caption and the application's title back before the outcome
    // box instead of after it.
    bool captionBackBeforeBox = false;
};

// One file at a time: work on entry 0 of the queue; before each file set the
// main window's caption to verb + " n of m"; after each file that went well
// delete entry 0 and show the count left; stop at the first that did not.
struct QueueBatch : BatchFrame {
    // After the caption is set, before entry 0 is worked on.
    std::function<void()> beforeEachFile;
    // Works on the queue's entry 0; true to go on with the next file.
    std::function<bool(const QString &fullPath)> runHead;
    // Before entry 0 leaves the queue after it went well (pending tags, ...).
    std::function<void()> beforeRemoval;
};

// Runs the batch; an empty queue does nothing at all. True when every file
// went well.
bool RunQueueBatch(const QueueBatch &batch);

// The end of a batch whose files' work is over: beforeBox, the outcome box,
// the re-read, and `caption` back on the main window and as the application's
// title (before or after the box, as the frame says).
void EndQueueBatch(const BatchFrame &batch, const QString &caption, bool done);
