#include "tags/core/QueueTags.h"

#include "tags/core/PendingTags.h"

#include <algorithm>

bool AddToEncodeQueue(JobList &queue, PendingTagSet &set, const QString &fullPath, const QString &shortName)
{
    if (!queue.addFile(fullPath, shortName))
        return false;
    AddEncodePendingTags(set, fullPath);
    return true;
}

bool AddToConvertQueue(JobList &queue, PendingTagSet &set, TMP3Tag &tag, const QString &fullPath,
                       const QString &shortName)
{
    if (!queue.addFile(fullPath, shortName))
        return false;
    AddConvertPendingTags(set, tag, fullPath);
    return true;
}

void RemoveQueueEntries(JobList &queue, PendingTagSet *set, QList<int> rows)
{
    // From the last row to the first, so the rows still to go keep their index.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= queue.count())
            continue;
        queue.removeAt(row);
        if (set && row < set->count())
            set->removeAt(row);
    }
}
