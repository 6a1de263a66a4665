#pragma once

#include "queues/core/JobList.h"
#include "tags/core/Id3v1File.h"
#include "tags/core/PendingTagSet.h"

#include <QList>
#include <QString>

// Queue changes that keep a queue and its pending tag set in step: the set
// always holds exactly one entry per queue entry, in the same order.

// Appends a WAV file to the encode queue and, when it was added (not already
// queued), its pending tag entry. True when added.
bool AddToEncodeQueue(JobList &queue, PendingTagSet &set, const QString &fullPath, const QString &shortName);

// Appends an MP3 file to the convert queue and, when it was added, its pending
// tag entry read through `tag`. True when added.
bool AddToConvertQueue(JobList &queue, PendingTagSet &set, Id3v1File &tag, const QString &fullPath,
                       const QString &shortName);

// Removes the given queue rows (any order, duplicates and rows outside the
// queue ignored) from the queue and from its set; the other entries keep their
// order. `set` is null for the decode queue, which has none.
void RemoveQueueEntries(JobList &queue, PendingTagSet *set, QList<int> rows);
