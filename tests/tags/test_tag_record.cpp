/*
 * These tests check the TagRecord helpers, which convert between a 128-byte ID3v1 block and a
 * record of byte fields. Parsing takes each field at its fixed offset and trims trailing spaces
 * but not NULs. Building always writes "TAG", pads with NULs and cuts each text to its field
 * width, so a NUL-padded block goes through parse and build unchanged.
 */
#include "tags/core/TagRecord.h"

#include "QtPrinting.h"
#include "TagFixtures.h"

#include <gtest/gtest.h>

using fixtures::Block;

TEST(TagRecord, ClearEmptiesTextsAndSetsGenreOther)
{
    TagRecord record{"TAG", "t", "a", "b", "1999", "c", 7};
    ClearTagRecord(record);
    // Clearing empties every text, the marker included, and sets the genre to 12.
    EXPECT_EQ(record, (TagRecord{{}, {}, {}, {}, {}, {}, 12}));
}

TEST(TagRecord, TrimRemovesOnlyTrailingBlanks)
{
    // Only spaces at the very end are removed, and a NUL stops the trim. "ab  \0" stays whole
    // because it ends in a NUL, tabs are kept, and all spaces become empty.
    const QList<std::pair<QByteArray, QByteArray>> cases = {
        {"abc   ", "abc"},
        {"  abc", "  abc"},
        {QByteArray("ab\0  ", 5), QByteArray("ab\0", 3)},
        {QByteArray("ab  \0", 5), QByteArray("ab  \0", 5)},
        {"     ", ""},
        {"a\tb\t", "a\tb\t"},
    };
    for (auto [text, expected] : cases) {
        TrimTrailingBlanks(text);
        EXPECT_EQ(text, expected);
    }
}

TEST(TagRecord, ParseTakesEachFieldAtItsOffset)
{
    const QByteArray block = Block("TAG", "Title", "Artist", "Album", "1998", "Comment", 17, ' ');
    // An ID3v1 block is 3 marker bytes, 30 each for title, artist and album, 4 for the year, 30
    // for the comment and 1 genre byte.
    ASSERT_EQ(block.size(), 128);
    const TagRecord record = ParseTagBlock(block);
    EXPECT_EQ(record.marker, "TAG");
    EXPECT_EQ(record.title, "Title");
    EXPECT_EQ(record.artist, "Artist");
    EXPECT_EQ(record.album, "Album");
    EXPECT_EQ(record.year, "1998");
    EXPECT_EQ(record.comment, "Comment");
    EXPECT_EQ(record.genreId, 17);
}

TEST(TagRecord, NulPaddingIsKeptAndBlankPaddingTrimmed)
{
    const TagRecord nul = ParseTagBlock(Block("TAG", "Hello", "", "", "", "", 0, '\0'));
    // NUL padding is kept, so the title is its full 30 bytes: "Hello" plus 25 NULs.
    EXPECT_EQ(nul.title, QByteArray("Hello") + QByteArray(25, '\0'));
    EXPECT_EQ(nul.comment, QByteArray(30, '\0'));
    EXPECT_EQ(nul.year, QByteArray(4, '\0'));

    const TagRecord blank = ParseTagBlock(Block("TAG", "Hello", "", "", "", "", 0, ' '));
    EXPECT_EQ(blank.title, "Hello");
    EXPECT_TRUE(blank.comment.isEmpty());
}

TEST(TagRecord, BytesAbove127AndFullWidthTextsPassThrough)
{
    const QByteArray high("\xe4\xf6\xfc\xff\x80", 5);
    // Fills the 30-byte field completely, so no padding follows, and its last byte is above 127.
    const QByteArray full30 = QByteArray(29, 'z') + '\xe9';
    const TagRecord record = ParseTagBlock(Block("TAG", high, full30, "", "2000", full30, 255, ' '));
    EXPECT_EQ(record.title, high);
    EXPECT_EQ(record.artist, full30);
    EXPECT_EQ(record.comment, full30);
    // The genre byte is read unsigned, so 0xFF gives 255, not -1.
    EXPECT_EQ(record.genreId, 255);
}

TEST(TagRecord, BuildPadsWithNulsAndAlwaysWritesTheMarker)
{
    TagRecord record;
    record.title = "Hello";
    record.year = "2001";
    // Even with an empty marker, the block begins with "TAG"; genre 255 lands in the last byte.
    record.genreId = 255; // marker left empty on purpose
    const QByteArray block = BuildTagBlock(record);
    EXPECT_EQ(block, Block("TAG", "Hello", "", "", "2001", "", 255, '\0'));
    EXPECT_EQ(quint8(block.at(127)), 0xFF);
}

TEST(TagRecord, BuildCutsOverlongTextsToTheirFields)
{
    TagRecord record;
    record.title = QByteArray(40, 't');
    record.artist = QByteArray(31, 'a');
    record.album = QByteArray(30, 'b');
    // The year is cut to its 4 bytes ("1999"), and the 40-, 31- and 35-byte texts are cut to 30.
    record.year = "19999";
    record.comment = QByteArray(35, 'c');
    record.genreId = 3;
    EXPECT_EQ(BuildTagBlock(record),
              Block("TAG", QByteArray(30, 't'), QByteArray(30, 'a'), QByteArray(30, 'b'), "1999",
                    QByteArray(30, 'c'), 3));
}

TEST(TagRecord, NulPaddedFieldsRoundTripByteForByte)
{
    QByteArray block = Block("TAG", "Hello", "", "Album", "", QByteArray("c\0\0x", 4), 12, '\0');
    // Parsing keeps NULs and building pads with NULs, so this block comes back byte for byte. A
    // blank-padded block would come back NUL-padded.
    EXPECT_EQ(BuildTagBlock(ParseTagBlock(block)), block);
}
