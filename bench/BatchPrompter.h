#pragma once

#include "ui/core/Prompter.h"

#include <cstdio>

// Answers every box of a batch without showing it: confirmations Yes, input
// boxes cancelled. An error box, or an information box other than a batch's
// "... Done", is printed and marks the measurement as failed.
class BatchPrompter : public Prompter {
public:
    void error(const QString &text) override
    {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
        failed = true;
    }
    void information(const QString &text) override
    {
        if (!text.endsWith(QLatin1String(" Done"))) {
            std::fprintf(stderr, "box: %s\n", qPrintable(text));
            failed = true;
        }
    }
    bool confirm(const QString &) override { return true; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    bool failed = false;
};
