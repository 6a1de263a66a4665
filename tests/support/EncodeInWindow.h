#pragma once

// One encoder run shown as an encoding batch of one file shows it: in its
// progress window over `mainWindow` (may be null), its boxes one at a time.
#include "RunToEnd.h"

#include "app/RunWindows.h"
#include "batch/core/QuestionQueue.h"
#include "encode/core/EncodeRun.h"

namespace fixtures {

inline RunResult EncodeInWindow(const QString &source, const QString &outputDir,
                                const EncoderSettings &settings, const QString &startDir, QWidget *mainWindow,
                                const EncodeRunOptions &options = {})
{
    QuestionQueue questions;
    EncodeRun run(source, outputDir, settings, startDir, questions, options);
    ShowRunAlone(run, nullptr, mainWindow);
    return RunToEnd(run);
}

} // namespace fixtures
