#pragma once

#include "batch/core/RunResult.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The files a batch must not replace unasked. "Always overwrite" covers files
// of earlier runs, never
//  - an output this batch has written (a second source of the same name), nor
//  - a file that is queued as a source on any page (the queues as they stand
//    at the question, the entry being worked on included), except the entry's
//    own source when its output is meant to replace it (a conversion into the
//    sources' own directory).
// Such an output is asked about before it is replaced. Paths are compared by
// FileKey, so every spelling of one file is the same file.
class BatchOutputs {
public:
    BatchOutputs() = default;
    // queuedSources yields the full paths queued on every page.
    explicit BatchOutputs(std::function<QStringList()> queuedSources)
        : queuedSources_(std::move(queuedSources))
    {}

    // Whether this batch has written `out`.
    bool madeHere(const QString &out) const;
    // Whether `out` is asked about even with "Always overwrite": made here, or
    // queued as a source other than `ownSource`.
    bool isGuarded(const QString &out, const QString &ownSource = {}) const;
    // Whether an existing `out` may be replaced without a question.
    bool mayOverwrite(const QString &out, bool alwaysOverwrite, const QString &ownSource = {}) const
    {
        return alwaysOverwrite && !isGuarded(out, ownSource);
    }
    // Notes `out` as written when the run that aimed at it wrote it.
    void note(const QString &out, const RunResult &result);

private:
    bool isQueuedSource(const QString &outKey, const QString &ownSource) const;

    QSet<QString> made_;
    std::function<QStringList()> queuedSources_;
};
