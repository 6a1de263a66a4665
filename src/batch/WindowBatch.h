#pragma once

#include "batch/core/BatchRunner.h"

#include <QString>
#include <functional>

class JobList;
class QWidget;

// A batch over a page's queue in the window, one file at a time or several
// at once: one path, the batch runner (batch/core/BatchRunner.h) with as many
// slots as files at once, stopping at the first file that is neither done nor
// kept (it stays queued, as do the files after it).
//
// One file at a time, the main window's caption says verb + " n of m" while
// file n runs, and showAlone puts each run in its progress windows. Several at
// once, the modal batch window (batch/BatchWindow.h) shows every running file
// and the whole batch, and the caption names the running files.
//
// At the end, "<verb> Done" when every file was done or kept, else "<verb>
// Canceled", the page's files are re-read, and the caption and the
// application's title are put back. An empty queue does nothing at all.
struct WindowBatch {
    QString verb; // "Encoding", "Decoding", "Converting"
    JobList *queue = nullptr;
    QWidget *mainWindow = nullptr; // its caption counts the files (may be null)
    int filesAtOnce = 1;
    // Makes each file's run (see BatchRunner).
    BatchRunner::MakeRun makeRun;
    // Before a done or kept file leaves the queue (pending tags, ...).
    BatchRunner::BeforeRemoval beforeRemoval;
    // One file at a time: shows the run just made, before it starts.
    std::function<void(FileRun &run)> showAlone;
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

// Runs the batch; true when every file was done or kept.
bool RunBatchInWindow(const WindowBatch &batch);
