#include "batch/core/BatchOutputs.h"

#include "files/core/FileKey.h"

#include <QFileInfo>

bool BatchOutputs::madeHere(const QString &out) const
{
    return made_.contains(FileKey(out));
}

bool BatchOutputs::isGuarded(const QString &out, const QString &ownSource) const
{
    const QString key = FileKey(out);
    return made_.contains(key) || isQueuedSource(key, ownSource);
}

bool BatchOutputs::isQueuedSource(const QString &outKey, const QString &ownSource) const
{
    // Only a file that exists can be replaced; the queues are not searched
    // for every new output.
    if (!queuedSources_ || !QFileInfo::exists(outKey))
        return false;
    const QString ownKey = ownSource.isEmpty() ? QString() : FileKey(ownSource);
    const QString name = QFileInfo(outKey).fileName();
    const QStringList sources = queuedSources_();
    for (const QString &source : sources) {
        // The name first: FileKey looks at the disk.
        if (QFileInfo(source).fileName() != name)
            continue;
        const QString key = FileKey(source);
        if (key == outKey && key != ownKey)
            return true;
    }
    return false;
}

void BatchOutputs::note(const QString &out, const RunResult &result)
{
    if (result.outcome == RunOutcome::Done)
        made_.insert(FileKey(out));
}
