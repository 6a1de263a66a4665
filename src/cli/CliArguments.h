#pragma once

#include "cli/CliPlan.h"

#include <QString>
#include <QStringList>

class IniFile;

// The command line read, checked and merged with the settings file.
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

// Reads `arguments` (the program's name first) against `settings`. Nothing
// is run or written; every value is checked here.
ParsedArguments ParseArguments(const QStringList &arguments, const IniFile &settings, CliTerminal terminal);

// The text of --help.
QString CliHelpText();
