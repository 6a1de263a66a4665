#pragma once

#include <QString>
#include <optional>

// Where a dropped file goes: the queue of a queue page and the name it is
// listed under.
struct DropRoute {
    int page;          // 0 encode, 1 decode, 2 convert
    QString shortName; // the file's name with the page's lower-case extension
};

// The acceptance table of file drops, by the page showing: the Encode page
// takes paths whose last three characters are "WAV" in any letter case, the
// Decode and Convert pages "MP3"; "Configure" and "About" take nothing. Only
// the last three characters of the whole path count, so "/x/tunemp3" passes.
std::optional<DropRoute> RouteDroppedFile(int page, const QString &path);
