/*
 * Records, by FileKey, each output a run reported Done, so a second source aiming at the same file
 * is asked about.
 */
#include "queues/core/BatchOutputs.h"

#include "queues/core/FileKey.h"

bool BatchOutputs::madeHere(const QString &out) const
{
    return made_.contains(FileKey(out));
}

void BatchOutputs::note(const QString &out, const RunResult &result)
{
    if (result.outcome == RunOutcome::Done)
        made_.insert(FileKey(out));
}
