#pragma once

#include "cli/CliPlan.h"

#include <QString>
#include <QStringList>

// The files a command works on: each FILE given as it is (made absolute), each
// directory given expanded to its files of the kinds that the window's page of
// the same name takes (app/core/SourceKinds.h: WAV for encode, MPEG audio for
// decode, MP3 for convert; suffixes in any letter case), in name order, with
// its subdirectories when `recursive`. A path that is neither a file nor a
// directory is wrong usage: `problem` names it. A path listed twice runs once.
QStringList CommandFiles(CliCommand command, const QStringList &given, bool recursive, QString *problem);
