#pragma once

// What the runner programs that the tests start and kill print: a line at a
// time, flushed at once, so that a test reading their output sees every line
// written before the kill.
#include "ui/core/Prompter.h"

#include <QString>

#include <cstdio>
#include <unistd.h>

inline void Say(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Shows every box on standard output as "box <text>"; every question is
// answered Yes. With holdAtError the first error box is never answered, so
// that the program can be killed while it shows.
class PrintingPrompter : public Prompter {
public:
    explicit PrintingPrompter(bool holdAtError = false)
        : holdAtError_(holdAtError)
    {}

    void error(const QString &text) override
    {
        Say(QStringLiteral("box ") + text);
        while (holdAtError_)
            ::pause();
    }
    void information(const QString &text) override { Say(QStringLiteral("box ") + text); }
    bool confirm(const QString &text) override
    {
        Say(QStringLiteral("box ") + text);
        return true;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }

private:
    bool holdAtError_;
};
