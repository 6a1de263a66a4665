#pragma once

#include <QByteArray>
#include <cstdint>

// The ID3v1 block: 128 bytes at the very end of an MPEG audio file.
namespace TagBlock {
constexpr int Size = 128;
constexpr int MarkerOffset = 0, MarkerSize = 3;
constexpr int TitleOffset = 3;
constexpr int ArtistOffset = 33;
constexpr int AlbumOffset = 63;
constexpr int YearOffset = 93, YearSize = 4;
constexpr int CommentOffset = 97;
constexpr int TextSize = 30; // title, artist, album, comment
constexpr int GenreOffset = 127;
inline const QByteArray &Marker()
{
    static const QByteArray marker("TAG");
    return marker;
}
} // namespace TagBlock

// The tag in memory. The texts are raw bytes with a stored length (any byte,
// NUL included); Title, Artist, Album and Comment hold at most 30 bytes and
// Year at most 4.
struct TagRecord {
    QByteArray marker; // "TAG" when a tag was found, else empty
    QByteArray title;
    QByteArray artist;
    QByteArray album;
    QByteArray year;
    QByteArray comment;
    std::uint8_t genreId = 0;

    bool operator==(const TagRecord &) const = default;
};

// Empties the marker and the five texts and sets the genre to 12 ("Other").
void ClearTagRecord(TagRecord &record);

// Removes trailing blanks (0x20) and nothing else: NUL padding stays.
void TrimTrailingBlanks(QByteArray &text);

// Reads a 128-byte block into a record: every field at its full width, then the
// five texts lose their trailing blanks. A shorter block is read as if padded
// with NUL bytes.
TagRecord ParseTagBlock(const QByteArray &block);

// Builds the 128-byte block of a record: "TAG", each text copied at its stored
// length (cut to its field) and padded with NUL bytes, the genre byte last.
QByteArray BuildTagBlock(const TagRecord &record);
