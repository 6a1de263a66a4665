#pragma once

#include <QList>
#include <QString>

// What a preview command does to the engine, decided apart from the engine so
// that the table can be read and tested on its own.
enum class EngineCall { InputOpen, Play, Pause, Stop, InputClose };

struct PreviewPlan {
    QList<EngineCall> calls; // in order; InputOpen takes the preview's file
    bool pausedAfter = false;
};

// The command is compared without regard to letter case with "PLAY", "PAUSE"
// and "STOP"; anything else does nothing. `paused` is the preview's paused
// marker, `engineHasInput` whether the engine holds an input now.
// - PLAY resumes a paused input (the file named is then ignored) and
//   otherwise opens the file and plays it from its beginning; an engine that
//   holds no input always opens the file, so a press of Play is never silent.
// - PAUSE pauses a playing input and resumes a paused one; with no input it
//   does nothing.
// - STOP stops and closes the input and clears the paused marker, so the next
//   PLAY plays.
PreviewPlan PlanPreviewCommand(const QString &command, bool paused, bool engineHasInput);
