#pragma once

// Runs one file's run on its own, as a batch of one file does: started, then
// waited for in an event loop (boxes and windows work meanwhile) until it has
// finished.
#include "batch/core/FileRun.h"
#include "batch/core/RunResult.h"

#include <QEventLoop>

namespace fixtures {

inline RunResult RunToEnd(FileRun &run)
{
    RunResult result{RunOutcome::Failed, QStringLiteral("the run never finished")};
    QEventLoop loop;
    QObject::connect(&run, &FileRun::finished, &loop, [&](const RunResult &outcome) {
        result = outcome;
        loop.quit();
    });
    run.start();
    loop.exec();
    return result;
}

} // namespace fixtures
