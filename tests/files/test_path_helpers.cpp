/*
 * Tests the path helpers against fixed cases. One parameterised table checks OutputFileName and
 * FileSuffix on the same paths. Single tests cover UpperAscii and the separator rules of
 * WithTrailingSeparator and DirectoryPart.
 */
#include "files/core/PathHelpers.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

struct NameCase {
    const char *path;
    const char *outputSuffix;
    const char *outputName; // OutputFileName(path, outputSuffix)
    const char *suffix;     // FileSuffix(path)
    // Lets gtest show a failing case by its path and output suffix instead of the struct's raw
    // bytes.
    friend void PrintTo(const NameCase &c, std::ostream *out) { *out << c.path << " + " << c.outputSuffix; }
};

class SourceSuffixTest : public ::testing::TestWithParam<NameCase> {};

// Only the text after the last dot of the file name counts as the suffix, not a fixed number of
// characters. For example, "a.b.mpga" with "wav" gives "a.b.wav" and the suffix "mpga". A trailing
// dot ("/m/tune.") gives an empty suffix, and the dot is not doubled: "tune.wav".
TEST_P(SourceSuffixTest, OutputNameReplacesTheWholeSuffixOfTheFileName)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(OutputFileName(QString::fromUtf8(c.path), QString::fromUtf8(c.outputSuffix)),
              QString::fromUtf8(c.outputName));
    EXPECT_EQ(FileSuffix(QString::fromUtf8(c.path)), QString::fromUtf8(c.suffix));
}

INSTANTIATE_TEST_SUITE_P(Names, SourceSuffixTest,
                         ::testing::Values(NameCase{"/music/SONG.WAV", "mp3", "SONG.mp3", "WAV"},
                                           NameCase{"a.b.mpga", "wav", "a.b.wav", "mpga"},
                                           NameCase{"song.flac", "mp3", "song.mp3", "flac"},
                                           NameCase{"clip.mpeg", "wav", "clip.wav", "mpeg"},
                                           NameCase{"/A/tune.mp2", "wav", "tune.wav", "mp2"},
                                           NameCase{"/X/x.mp3", "mp3", "x.mp3", "mp3"},
                                           // no suffix: one is appended
                                           NameCase{"tune", "wav", "tune.wav", ""},
                                           NameCase{"/X/tunemp3", "mp3", "tunemp3.mp3", ""},
                                           NameCase{"/AB", "wav", "AB.wav", ""},
                                           // a dot that starts the name begins no suffix
                                           NameCase{".hidden", "wav", ".hidden.wav", ""},
                                           NameCase{"/m/.hidden.wav", "mp3", ".hidden.mp3", "wav"},
                                           // a dot in a directory's name is not the file's
                                           NameCase{"/a.b/tune", "wav", "tune.wav", ""},
                                           NameCase{"/a b/\"q\" Ünï.wav", "mp3", "\"q\" Ünï.mp3", "wav"},
                                           NameCase{"/m/tune.", "wav", "tune.wav", ""}));

TEST(UpperAscii, ChangesOnlyTheLettersAToZ)
{
    // The accented letters and ß stay as they are, so the conversion does not depend on locale.
    EXPECT_EQ(UpperAscii(QStringLiteral("abz-äöü ß{}")), QStringLiteral("ABZ-äöü ß{}"));
}

TEST(DirectoryHelpers, SeparatorRules)
{
    // The root already ends in its separator, so it gets no second one.
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/music")), QStringLiteral("/music/"));
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/music/")), QStringLiteral("/music/"));
    EXPECT_EQ(DirectoryPart(QStringLiteral("/wav/a.wav")), QStringLiteral("/wav/"));
    // A bare file name has no directory, and the result is a null QString, not "." or "./".
    EXPECT_EQ(DirectoryPart(QStringLiteral("a.wav")), QString());
}
