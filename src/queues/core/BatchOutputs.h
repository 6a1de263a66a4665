#pragma once

#include "common/RunResult.h"

#include <QSet>
#include <QString>

// The outputs one batch has written. "Always overwrite" covers files of
// earlier runs, never a second source of the same name in this batch: an
// output made here is asked about before it is replaced. Paths are compared
// by FileKey, so every spelling of one file is the same output.
class BatchOutputs {
public:
    // Whether this batch has written `out`.
    bool madeHere(const QString &out) const;
    // Whether an existing `out` may be replaced without a question.
    bool mayOverwrite(const QString &out, bool alwaysOverwrite) const
    {
        return alwaysOverwrite && !madeHere(out);
    }
    // Notes `out` as written when the run that aimed at it wrote it.
    void note(const QString &out, const RunResult &result);

private:
    QSet<QString> made_;
};
