#include "cli/CliPrompter.h"

#include "cli/CliOutput.h"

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
    if (overwrite_ == OverwriteMode::Ask)
        return output_.ask(text);
    return false;
}

std::optional<QString> CliPrompter::input(const QString &, const QString &, const QString &)
{
    return std::nullopt;
}
