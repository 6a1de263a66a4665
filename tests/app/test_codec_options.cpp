/*
 * Checks the CodecOptions tables and the two rules built on them. RebuildFor turns a codec entry
 * text into the mode, layer and bitrate lists to show, but only when the text is exactly one of
 * the entries. KeptOrFirst keeps a remembered text or falls back to the first item. Each test
 * walks a table of cases, tagging failures with the case.
 */
#include "QtPrinting.h"

#include "app/core/CodecOptions.h"

#include <gtest/gtest.h>

using namespace CodecOptions;

TEST(CodecOptions, EntryTextsAndDesignLists)
{
    EXPECT_EQ(
        CodecEntries(),
        (QStringList{"Mf98Enc   (c) Marrowfield", "BladeEnc   (c) Valtorren", "Plugger +   (c) Quessany"}));
    // The design list has 13 rates from 32 to 320 without 40, so it equals neither rebuilt list
    // (12 or 14 items).
    EXPECT_EQ(DesignBitrates().size(), 13);
    EXPECT_EQ(DesignBitrates().first(), "  32 Kbit/s");
    EXPECT_FALSE(DesignBitrates().contains("  40 Kbit/s"));
    EXPECT_EQ(DesignBitrates().last(), "320 Kbit/s");
    EXPECT_EQ(EncoderPriorities().size(), 7);
    EXPECT_EQ(EncoderPriorities().at(3), "Normal");
    EXPECT_EQ(DecoderPriorities().at(2), "Normal");
    EXPECT_EQ(DecoderFormats(), (QStringList{"wav", "raw"}));
}

TEST(CodecOptions, RebuildTables)
{
    // The 12 rates from 48 to 320 shown for the first entry.
    const QStringList common = {"  48 Kbit/s", "  56 Kbit/s", "  64 Kbit/s", "  80 Kbit/s",
                                "  96 Kbit/s", "112 Kbit/s",  "128 Kbit/s",  "160 Kbit/s",
                                "192 Kbit/s",  "224 Kbit/s",  "256 Kbit/s",  "320 Kbit/s"};
    // The other two entries get 32 and 40 ahead of the common rates, 14 in all.
    const QStringList wide = QStringList{"  32 Kbit/s", "  40 Kbit/s"} + common;
    struct Case {
        int entry;
        QStringList modes;
        bool layerEnabled;
        QStringList layers;
        QStringList bitrates;
    };
    const Case cases[] = {
        {0,
         {"Stereo", "Joint Stereo", "Mono", "Dual Mono"},
         true,
         {"Layer I", "Layer II", "Layer III"},
         common},
        {1, {"Stereo", "Mono"}, false, {}, wide},
        {2, {"Stereo", "Mono"}, false, {}, wide},
    };
    for (const Case &c : cases) {
        const auto rebuild = RebuildFor(CodecEntries().at(c.entry));
        ASSERT_TRUE(rebuild.has_value()) << c.entry;
        EXPECT_EQ(rebuild->modes, c.modes) << c.entry;
        EXPECT_EQ(rebuild->layerEnabled, c.layerEnabled) << c.entry;
        // The layer text is "Layer III" even where the layer list is empty and disabled.
        EXPECT_EQ(rebuild->layerText, "Layer III") << c.entry;
        EXPECT_EQ(rebuild->layers, c.layers) << c.entry;
        EXPECT_EQ(rebuild->bitrates, c.bitrates) << c.entry;
    }
}

TEST(CodecOptions, OnlyTheExactEntryTextCounts)
{
    // One space fewer, other case, a trailing space, empty text and the placeholder all give no
    // rebuild, so matching is exact.
    for (const char *text : {"BladeEnc  (c) Valtorren", "bladeenc   (c) valtorren",
                             "BladeEnc   (c) Valtorren ", "", "Choose your codec"})
        EXPECT_FALSE(RebuildFor(text).has_value()) << text;
}

TEST(CodecOptions, KeepOrReset)
{
    const QStringList common = RebuildFor(CodecEntries().at(0))->bitrates;
    const QStringList wide = RebuildFor(CodecEntries().at(1))->bitrates;
    const QStringList modes0 = RebuildFor(CodecEntries().at(0))->modes;
    const QStringList modes1 = RebuildFor(CodecEntries().at(1))->modes;
    struct Case {
        QString remembered;
        QStringList items;
        QString expected;
    };
    // An item is kept, written as given, when it equals an item with outer whitespace ignored,
    // case counting. For example, " 48 Kbit/s" trims to match "  48 Kbit/s". "40 Kbit/s" is absent
    // from the common list and "mono" differs in case, so both fall back to the first item.
    const Case cases[] = {
        {"  32 Kbit/s", common, "  48 Kbit/s"},
        {"128 Kbit/s", wide, "128 Kbit/s"},
        {" 128 Kbit/s", common, " 128 Kbit/s"}, // kept unchanged, blank included
        {" 48 Kbit/s", common, " 48 Kbit/s"},
        {"\t40 Kbit/s\r", wide, "\t40 Kbit/s\r"},
        {"40 Kbit/s", common, "  48 Kbit/s"},
        {"Output bitrate", wide, "  32 Kbit/s"},
        {" ", common, "  48 Kbit/s"},
        {"Joint Stereo", modes1, "Stereo"},
        {"Dual Mono", modes1, "Stereo"},
        {"Mono", modes0, "Mono"},
        {"mono", modes0, "Stereo"},
        {"Output mode", modes0, "Stereo"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeptOrFirst(c.remembered, c.items), c.expected) << c.remembered.toStdString();
}
