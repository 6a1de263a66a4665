/*
 * Holds the one table of source kinds and answers two questions from it: which kind a path is on a
 * page, and which name filters a page's browser lists.
 */
#include "app/core/SourceKinds.h"

#include "files/core/PathHelpers.h"

const std::vector<SourceKind> &SourceKinds()
{
    // The table is built on the first call and lives until the program ends, so the pointers
    // SourceKindOf returns into it stay valid.
    static const std::vector<SourceKind> kinds = {
        {QStringLiteral("WAV audio"), {QStringLiteral("wav")}, WorkingPage::Encode, QStringLiteral("mp3")},
        {QStringLiteral("MPEG audio"),
         {QStringLiteral("mp1"), QStringLiteral("mp2"), QStringLiteral("mp3"), QStringLiteral("mpa"),
          QStringLiteral("mpga")},
         WorkingPage::Decode,
         QStringLiteral("wav")},
        {QStringLiteral("MP3 audio"), {QStringLiteral("mp3")}, WorkingPage::Convert, QStringLiteral("mp3")},
    };
    return kinds;
}

const SourceKind *SourceKindOf(WorkingPage page, const QString &path)
{
    const QString suffix = FileSuffix(path);
    if (suffix.isEmpty())
        return nullptr;
    for (const SourceKind &kind : SourceKinds()) {
        // Letter case is ignored, so "SONG.WAV" is a WAV source on the Encode page; mp3 appears in
        // both the Decode and Convert rows, and only the page tells them apart.
        if (kind.page == page && kind.suffixes.contains(suffix, Qt::CaseInsensitive))
            return &kind;
    }
    return nullptr;
}

QStringList NameFiltersOf(WorkingPage page)
{
    QStringList filters;
    for (const SourceKind &kind : SourceKinds()) {
        if (kind.page != page)
            continue;
        for (const QString &suffix : kind.suffixes)
            filters << QStringLiteral("*.") + suffix;
    }
    return filters;
}
