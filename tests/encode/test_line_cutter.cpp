/*
 * Checks that LineCutter, fed the bytes of successive reads, hands out each non-empty line once,
 * whether it ends in LF, CR or CR LF and even when that ending is split across reads. It also
 * checks that an unfinished tail waits in pending() for the next read, and that a line with no end
 * is capped at MaxLineBytes.
 */
#include "QtPrinting.h"
#include "encode/core/LineCutter.h"

#include <gtest/gtest.h>

namespace {

// One case is the reads fed, in order, to a single cutter, then the lines expected in the shared
// list and the bytes still held afterwards.
struct CutCase {
    const char *name;
    QByteArrayList reads; // the bytes of each read, in order
    QByteArrayList lines; // the lines delivered, in order
    QByteArray pending;   // what stays for the next read
};

class LineCutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(LineCutting, DeliversEachNonEmptyLineOnce)
{
    const CutCase &c = GetParam();
    LineCutter cutter;
    QByteArrayList lines;
    // Every feed appends to the same list, so a line end split over reads ("one\r" then "\n") must
    // still yield exactly one line and no empty one.
    for (const QByteArray &read : c.reads)
        cutter.feed(read, lines);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(cutter.pending(), c.pending);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LineCutting,
    ::testing::Values(CutCase{"CrLfSplitAfterAb", {"ab", "c\r\ndef\r"}, {"abc", "def"}, ""},
                      CutCase{"CrLfPairSplitAcrossReads", {"one\r", "\ntwo\n"}, {"one", "two"}, ""},
                      CutCase{"UnfinishedLastLineKept", {"done\nhalf"}, {"done"}, "half"},
                      CutCase{"UnfinishedLineCompletedLater", {"ha", "lf", "\n"}, {"half"}, ""},
                      CutCase{"LfCrEnclosesEmptyLine", {"a\n\rb\n"}, {"a", "b"}, ""},
                      CutCase{"CrCrEnclosesEmptyLine", {"a\r\rb\r"}, {"a", "b"}, ""},
                      CutCase{"CrLfLfGivesNoEmptyLine", {"a\r\n\nb\r\n"}, {"a", "b"}, ""},
                      CutCase{"LoneLineEndsOnly", {"\r\n", "\n", "\r", "\r\n"}, {}, ""},
                      CutCase{"EachByteItsOwnRead", {"x", "\r", "\n", "y", "\n"}, {"x", "y"}, ""},
                      CutCase{"LfThenCrSplitAcrossReads", {"a\n", "\rb\r"}, {"a", "b"}, ""},
                      CutCase{"NulBytesKept", {QByteArray("a\0b\n", 4)}, {QByteArray("a\0b", 3)}, ""}),
    [](const ::testing::TestParamInfo<CutCase> &info) { return std::string(info.param.name); });

// 256 reads of 4096 'x' (1 MiB) with no line end leave exactly MaxLineBytes pending. The "yy" that
// arrives before the LF is not added to the full line, so the first line delivered is MaxLineBytes
// of 'x' only, and "next" follows unharmed.
TEST(LineCutter, KeepsAtMostTheCapOfALineWithoutEnd)
{
    LineCutter cutter;
    QByteArrayList lines;
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 256; ++i) // one mebibyte without a line end
        cutter.feed(block, lines);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(cutter.pending().size(), LineCutter::MaxLineBytes);

    cutter.feed("yy\nnext\n", lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray(LineCutter::MaxLineBytes, 'x'));
    EXPECT_EQ(lines[1], "next");
    EXPECT_TRUE(cutter.pending().isEmpty());
}

} // namespace
