/*
 * Answers the batch's prompts on the terminal. Errors and notes become message lines,
 * confirmations wait on standard input, and text input is always refused.
 */
#include "cli/CliPrompter.h"

#include "cli/CliOutput.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <unistd.h>

void CliPrompter::error(const QString &text)
{
    output_.message(text);
}

void CliPrompter::information(const QString &text)
{
    output_.message(text);
}

bool CliPrompter::confirm(const QString &text)
{
    // Outside Ask mode every question is answered no, without prompting.
    if (overwrite_ != OverwriteMode::Ask)
        return false;
    output_.ask(text);
    // A nested event loop keeps events flowing while standard input is not yet readable. dismiss()
    // exits it with 0, which counts as no without reading a line.
    QEventLoop loop;
    QSocketNotifier typed(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&typed, &QSocketNotifier::activated, &loop, [&loop] { loop.exit(1); });
    waiting_ = &loop;
    const bool lineThere = loop.exec() == 1;
    waiting_ = nullptr;
    const bool yes = lineThere && output_.readAnswer();
    output_.answered();
    return yes;
}

void CliPrompter::dismiss()
{
    if (waiting_)
        waiting_->exit(0);
}

std::optional<QString> CliPrompter::input(const QString &, const QString &, const QString &)
{
    return std::nullopt;
}
