/*
 * Converts between the tag record in memory and the 128-byte block, at the offsets in TagBlock.
 * Parsing reads each field at full width and then trims trailing blanks. Building starts from an
 * all-NUL block and copies each field in, so a short text leaves NUL padding behind it.
 */
#include "tags/core/TagRecord.h"

void ClearTagRecord(TagRecord &record)
{
    record.marker.clear();
    record.title.clear();
    record.artist.clear();
    record.album.clear();
    record.year.clear();
    record.comment.clear();
    record.genreId = 12;
}

void TrimTrailingBlanks(QByteArray &text)
{
    qsizetype length = text.size();
    while (length > 0 && text.at(length - 1) == ' ')
        --length;
    text.truncate(length);
}

TagRecord ParseTagBlock(const QByteArray &block)
{
    QByteArray full = block.left(TagBlock::Size);
    // Pads a short input so every offset below lies inside the array; an empty block reads as all
    // NUL.
    if (full.size() < TagBlock::Size)
        full.append(TagBlock::Size - full.size(), '\0');

    TagRecord record;
    ClearTagRecord(record);
    record.marker = full.mid(TagBlock::MarkerOffset, TagBlock::MarkerSize);
    record.year = full.mid(TagBlock::YearOffset, TagBlock::YearSize);
    record.title = full.mid(TagBlock::TitleOffset, TagBlock::TextSize);
    record.artist = full.mid(TagBlock::ArtistOffset, TagBlock::TextSize);
    record.album = full.mid(TagBlock::AlbumOffset, TagBlock::TextSize);
    record.comment = full.mid(TagBlock::CommentOffset, TagBlock::TextSize);
    // Read as unsigned, so the byte 0xFF gives genre 255, not -1.
    record.genreId = std::uint8_t(full.at(TagBlock::GenreOffset));

    // Only blanks go: a title "Song" followed by 26 NUL bytes stays 30 bytes long.
    TrimTrailingBlanks(record.artist);
    TrimTrailingBlanks(record.title);
    TrimTrailingBlanks(record.album);
    TrimTrailingBlanks(record.comment);
    TrimTrailingBlanks(record.year);
    return record;
}

namespace {
void Put(QByteArray &block, int offset, const QByteArray &text, int width)
{
    // Copies at most the width, and replacing with an equal length keeps the block at 128 bytes. A
    // 40-byte text copies 30 bytes; a 4-byte text copies 4 and leaves the field's other 26 bytes
    // NUL.
    const qsizetype length = qMin<qsizetype>(text.size(), width);
    block.replace(offset, length, text.constData(), length);
}
} // namespace

QByteArray BuildTagBlock(const TagRecord &record)
{
    QByteArray block(TagBlock::Size, '\0');
    // The marker is always written, whatever record.marker holds.
    Put(block, TagBlock::MarkerOffset, TagBlock::Marker(), TagBlock::MarkerSize);
    Put(block, TagBlock::YearOffset, record.year, TagBlock::YearSize);
    Put(block, TagBlock::ArtistOffset, record.artist, TagBlock::TextSize);
    Put(block, TagBlock::TitleOffset, record.title, TagBlock::TextSize);
    Put(block, TagBlock::AlbumOffset, record.album, TagBlock::TextSize);
    Put(block, TagBlock::CommentOffset, record.comment, TagBlock::TextSize);
    block[TagBlock::GenreOffset] = char(record.genreId);
    return block;
}
