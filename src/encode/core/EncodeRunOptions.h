#pragma once

#include <QString>

#include <functional>

// What a batch adds to one encoder run beyond the file and the settings.
struct EncodeRunOptions {
    // The file the boxes of the run name: the user's own file when the file
    // encoded is a temporary one of the program's (a conversion's WAV). The
    // source itself when empty.
    QString shownSource;
    // Called once the new output has passed its check, with the staged file
    // (still under its private name) and the final path it is about to be
    // published as: the run's pending tags go into the staged file here. A
    // failure is its own box; the output is published all the same.
    std::function<void(const QString &staged, const QString &finalPath)> beforePublish;

    // The threads the check of the new output decodes it with: 2 (the
    // default) decodes its halves at once, 1 decodes it on one thread (for
    // a batch that already runs a file per core).
    int checkThreads = 2;
    // Whether an existing output is asked about even when existing files are
    // always overwritten (a batch's own output, a queued source); asked when
    // the run starts, since the batch's files change as it goes.
    std::function<bool(const QString &finalPath)> guarded;

    QString shown(const QString &source) const { return shownSource.isEmpty() ? source : shownSource; }
};
