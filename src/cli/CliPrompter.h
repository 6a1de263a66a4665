#pragma once

#include "cli/CliPlan.h"
#include "ui/core/Prompter.h"

#include <QPointer>

class QEventLoop;
class CliOutput;

// The boxes of the runs on a terminal: an error box is a message on standard
// error; a question (an existing output, a damaged source) is asked on the
// terminal with --overwrite ask, and answered No otherwise: with "always"
// only the files a batch guards (its own outputs, the sources given) are
// asked about, and those are kept as with "never".
//
// While a question waits for its line, the event loop goes on (the other
// files keep running, a signal is seen); dismiss() (its run was cancelled)
// answers it No.
class CliPrompter : public Prompter {
public:
    CliPrompter(CliOutput &output, OverwriteMode overwrite)
        : output_(output)
        , overwrite_(overwrite)
    {}

    void error(const QString &text) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;
    void dismiss() override;

private:
    CliOutput &output_;
    OverwriteMode overwrite_;
    QPointer<QEventLoop> waiting_; // the question waiting for its line
};
