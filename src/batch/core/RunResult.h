#pragma once

#include <QString>

// How one per-file run ended, handed back to its caller as a value.
enum class RunOutcome {
    Done,         // the output was written
    KeptExisting, // the output existed and the user chose to keep it
    Cancelled,    // the user pressed Cancel
    Failed,       // the run could not be carried out; reason says why
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Done;
    QString reason; // with Failed: in words, for the error box

    // The batch goes on with the next file.
    bool goOn() const { return outcome == RunOutcome::Done || outcome == RunOutcome::KeptExisting; }
};
