/*
 * Wraps each queue change so the pending set changes with it. An entry joins the set only after
 * the queue has accepted the file, and a removal applies the same cleaned rows to both the queue
 * and the set.
 */
#include "tags/core/QueueTags.h"

#include "tags/core/PendingTags.h"

#include "queues/core/RemoveRows.h"

bool AddToEncodeQueue(JobList &queue, PendingTagSet &set, const QString &fullPath, const QString &shortName)
{
    if (!queue.addFile(fullPath, shortName))
        return false;
    AddEncodePendingTags(set, fullPath);
    return true;
}

bool AddToConvertQueue(JobList &queue, PendingTagSet &set, Id3v1File &tag, const QString &fullPath,
                       const QString &shortName)
{
    if (!queue.addFile(fullPath, shortName))
        return false;
    AddConvertPendingTags(set, tag, fullPath);
    return true;
}

void RemoveQueueEntries(JobList &queue, PendingTagSet *set, QList<int> rows)
{
    const QList<int> ascending = AscendingRowsWithin(std::move(rows), queue.count());
    queue.removeRows(ascending);
    if (set)
        set->removeRows(AscendingRowsWithin(ascending, set->count()));
}
