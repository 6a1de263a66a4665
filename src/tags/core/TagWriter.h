#pragma once

#include "tags/core/PendingTagSet.h"

#include <QString>

// Writes the pending tag fields of a queued file into the file made from it,
// while that file is still staged: complete, under a private name, not yet
// published under its final one. One implementation per tag format
// (Id3v1TagWriter today); the window's batches and tonewright-cli's write
// every pending tag through this interface, so another format (ID3v2 through
// TagLib) is another implementation beside it.
//
// A writer serves any number of files in turn, on the thread of the batch
// that holds it; it never creates a file.
class TagWriter {
public:
    virtual ~TagWriter() = default;

    // Writes `entry`'s fields into `file`. `shownAs` is the path the user
    // knows the file by (its final path), the one a failure names. Returns
    // the text of the box that says why the write failed (it names `shownAs`
    // and the reason), empty when the tag was written. A write that failed
    // leaves the file as it was.
    virtual QString write(const PendingTagEntry &entry, const QString &file, const QString &shownAs) = 0;
};
