#pragma once

#include "app/core/WorkingPage.h"

#include <QString>
#include <QStringList>

#include <vector>


// One kind of source file and the page that takes it. The window's file
// browsers list, its drops accept and tonewright-cli's directories give
// exactly the files whose suffix (files/core/PathHelpers.h) is one of a
// kind's suffixes, in any letter case, on that kind's page.
struct SourceKind {
    QString name;         // what the files are, in words
    QStringList suffixes; // lower case, without the dot
    WorkingPage page;     // the page whose queue takes them
    QString outputSuffix; // what the page makes of them (Decode: "raw" when chosen instead)
};

// Every kind, one row each: a new source format is a new row here.
const std::vector<SourceKind> &SourceKinds();

// The kind of `path` on `page`: the first row of the page whose suffixes hold
// the path's suffix, letter case aside; null when none does (no suffix, or a
// suffix the page does not take).
const SourceKind *SourceKindOf(WorkingPage page, const QString &path);

// The name filters of a page's file browser: "*.<suffix>" for each suffix of
// the page's rows, in table order. QDir and QDirIterator match them without
// regard to letter case unless given QDir::CaseSensitive.
QStringList NameFiltersOf(WorkingPage page);
