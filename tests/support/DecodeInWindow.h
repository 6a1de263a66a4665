#pragma once

// One decode shown in the decoding window, as a decoding batch of one file
// shows it: the window follows the run, whose boxes come one at a time.
#include "RunToEnd.h"

#include "batch/core/QuestionQueue.h"
#include "decode/DecodeProgressWindow.h"
#include "decode/core/DecodeRun.h"

namespace fixtures {

inline RunResult DecodeInWindow(DecodeProgressWindow &window, const QString &input, const QString &output,
                                const QString &format, int priority, bool alwaysOverwrite)
{
    QuestionQueue questions;
    DecodeRun run(input, output, format, priority, alwaysOverwrite, questions);
    window.follow(&run);
    return RunToEnd(run);
}

} // namespace fixtures
