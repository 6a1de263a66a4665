#pragma once

#include "tags/core/TagWriter.h"

class Id3v1File;

// The pending fields written as an ID3v1 block (tags/core/Id3v1File.h) at the
// end of an MPEG audio file: over its old block when it has one, else
// appended. Texts are cut to their fields' widths, the genre is taken modulo
// 256 (GenreByte). A failure reads "Could not write the MP3 tag into
// <shownAs>\r<reason>", the reason being the system's (read-only, disk full)
// or the component's own ("File does not exist!").
//
// It writes through the tag component it is given, which it leaves with no
// file named and no error after each write: the window's one component also
// reads the convert queue's tags in between.
class Id3v1TagWriter final : public TagWriter {
public:
    explicit Id3v1TagWriter(Id3v1File &component)
        : tag_(component)
    {}

    QString write(const PendingTagEntry &entry, const QString &file, const QString &shownAs) override;

private:
    Id3v1File &tag_;
};
