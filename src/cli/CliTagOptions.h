#pragma once

#include "cli/CliPlan.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

// The tag options of encode and convert: --artist, --title, --album, --year,
// --comment, --genre.
QList<QCommandLineOption> TagOptions();

// The tag values given, checked: a text must be Latin-1 and fit its field,
// a genre is a name of the genre list (any case) or a number 0..255. What is
// wrong goes to `problem`, naming the option.
TagOverrides ReadTagOptions(const QCommandLineParser &parser, QString *problem);
