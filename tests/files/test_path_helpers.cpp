#include "files/core/PathHelpers.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

struct NameCase {
    const char *path;
    const char *ext;
    const char *expected;
    friend void PrintTo(const NameCase &c, std::ostream *out) { *out << c.path << " + " << c.ext; }
};

class BaseNameWithExtTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(BaseNameWithExtTest, ReplacesTheLastThreeCharactersOfTheName)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(BaseNameWithExt(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Names, BaseNameWithExtTest,
    ::testing::Values(NameCase{"/MUSIC/SONG.WAV", "mp3", "SONG.mp3"},
                      NameCase{"/A/tune.mp2", "wav", "tune.wav"},
                      NameCase{"/A/clip.mpeg", "wav", "clip.mwav"}, NameCase{"/X/tunemp3", "mp3", "tunemp3"},
                      NameCase{"/AB", "wav", "wav"}, NameCase{"/a b/\"q\" Ünï.wav", "mp3", "\"q\" Ünï.mp3"},
                      NameCase{"/dir/", "mp3", "dmp3"}, // last character not examined
                      NameCase{"/dir/name.wav/", "mp3", "name.wmp3"}, NameCase{"", "mp3", "mp3"}));

TEST(LastThreeChars, TakesAtMostThreeCharacters)
{
    EXPECT_EQ(LastThreeChars(QStringLiteral("/A/B.WAV")), QStringLiteral("WAV"));
    EXPECT_EQ(LastThreeChars(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(LastThreeChars(QStringLiteral("ab")), QStringLiteral("ab"));
    EXPECT_EQ(LastThreeChars(QString()), QString());
}

TEST(UpperAscii, ChangesOnlyTheLettersAToZ)
{
    EXPECT_EQ(UpperAscii(QStringLiteral("abz-äöü ß{}")), QStringLiteral("ABZ-äöü ß{}"));
}

TEST(DirectoryHelpers, SeparatorRules)
{
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/music")), QStringLiteral("/music/"));
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/music/")), QStringLiteral("/music/"));
    EXPECT_EQ(DirectoryPart(QStringLiteral("/wav/a.wav")), QStringLiteral("/wav/"));
    EXPECT_EQ(DirectoryPart(QStringLiteral("a.wav")), QString());
}
