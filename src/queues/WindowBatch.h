#pragma once

#include "queues/QueueBatch.h"
#include "queues/core/BatchRunner.h"

// A batch that works on several files at once, in the batch window.
struct WindowBatch : BatchFrame {
    int filesAtOnce = 2;
    // Makes each file's run (see BatchRunner).
    BatchRunner::MakeRun makeRun;
    // Before a done or kept file leaves the queue (pending tags, ...).
    BatchRunner::BeforeRemoval beforeRemoval;
};

// Runs the queue with up to filesAtOnce files at once, stopping at the first
// failure, in the modal batch window over the main window (TBatchForm.h),
// whose caption names the running files meanwhile; then ends as every batch
// does (QueueBatch.h): "<verb> Done" when every file was done, else "<verb>
// Canceled", the sources re-read, the caption put back. An empty queue does
// nothing at all. True when every file was done.
bool RunBatchInWindow(const WindowBatch &batch);
