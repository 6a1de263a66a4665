/*
 * Maps a preview command, the paused marker and whether the engine holds an input to the ordered
 * engine calls and the marker afterwards. Case is ignored through UpperAscii; an unknown command,
 * or PAUSE without an input, keeps the marker as it was.
 */
#include "decode/core/PreviewPlan.h"

#include "files/core/PathHelpers.h"

PreviewPlan PlanPreviewCommand(const QString &command, bool paused, bool engineHasInput)
{
    const QString upper = UpperAscii(command);
    if (upper == QLatin1String("PLAY")) {
        if (paused && engineHasInput)
            return {{EngineCall::Play}, false};
        return {{EngineCall::InputOpen, EngineCall::Play}, false};
    }
    if (upper == QLatin1String("PAUSE")) {
        if (!engineHasInput)
            return {{}, paused};
        if (paused)
            return {{EngineCall::Play}, false};
        return {{EngineCall::Pause}, true};
    }
    if (upper == QLatin1String("STOP"))
        return {{EngineCall::Stop, EngineCall::InputClose}, false};
    return {{}, paused};
}
