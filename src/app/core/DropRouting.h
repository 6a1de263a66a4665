#pragma once

#include <QString>
#include <optional>

// Where a dropped file goes: the queue of a queue page and the name it is
// listed under.
struct DropRoute {
    int page;          // 0 encode, 1 decode, 2 convert
    QString shortName; // the file's name with its suffix in lower case
};

// The acceptance of file drops, by the page showing: a working page takes the
// paths that the table of source kinds (app/core/SourceKinds.h) gives it, by
// the suffix of the file's name in any letter case: the Encode page WAV files,
// the Decode page MPEG audio (mp1, mp2, mp3, mpa, mpga), the Convert page MP3
// files; "Configure" and "About" take nothing.
std::optional<DropRoute> RouteDroppedFile(int page, const QString &path);
