#pragma once

#include "cli/CliPlan.h"

#include <QString>
#include <QStringList>

// The command line read, checked and laid over the settings.
struct ParsedArguments {
    enum class What { Run, Help, Version, WrongUsage };
    What what = What::WrongUsage;
    QString text; // the help, the version, or what is wrong (naming the option)
    CliPlan plan;
};

// Whether "ask" can ask: standard input and standard error are terminals.
struct CliTerminal {
    bool canAsk = false;
};

// Reads `arguments` (the program's name first) over `settings`, those of the
// settings file (ReadSettings). Nothing is run or written; every value is
// checked here.
ParsedArguments ParseArguments(const QStringList &arguments, const Settings &settings, CliTerminal terminal);

// The text of --help.
QString CliHelpText();
