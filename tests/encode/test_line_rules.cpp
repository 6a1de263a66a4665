/*
 * Checks ReadEncoderLine, which turns one output line of a given encoder kind into an optional
 * progress maximum, an optional position and an optional error box text. Each encoder has its own
 * table of lines with what they must yield. Mf98Enc reports bytes read, which are measured against
 * the source size in KB; BladeEnc and Plugger report a percentage out of 100. ValidNumber, the
 * strict integer parse the rules rely on, is checked on its own.
 */
#include "QtPrinting.h"
#include "encode/core/EncoderLineRules.h"

#include <gtest/gtest.h>

namespace {

// A nullopt field means the line must yield nothing of that kind; sourceSizeKB only shapes the
// maximum for Mf98Enc.
struct RuleCase {
    const char *name;
    EncoderKind kind;
    QString line;
    qint64 sourceSizeKB;
    std::optional<qint64> maximum;
    std::optional<qint64> position;
    std::optional<QString> errorBox;
};

void PrintTo(const RuleCase &c, std::ostream *out)
{
    *out << c.name << " \"" << c.line.toStdString() << '"';
}

class LineRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LineRules, ReadLine)
{
    const RuleCase &c = GetParam();
    // The three readings are compared together, so a line that gives an error box must give no
    // position as well.
    const LineReading reading = ReadEncoderLine(c.kind, c.line, c.sourceSizeKB);
    EXPECT_EQ(reading.maximum, c.maximum);
    EXPECT_EQ(reading.position, c.position);
    EXPECT_EQ(reading.errorBox, c.errorBox);
}

using K = EncoderKind;
// The cases use none for every reading a line must not give.
const auto none = std::nullopt;

// The maximum is always the source size in KB. The position is the number between a case-sensitive
// "in" and " bytes", divided by 1024 toward zero: 5242880/1024 = 5120, 2047 → 1, -1500 → -1. The
// "in" may sit inside a word ("Begin 4096 bytes" → 4). Without any "in", the number is read from
// the second character on ("18192 bytes" → 8192 → 8). Tabs and control characters around the
// number are trimmed, but a blank after the sign or extra words spoil it.
INSTANTIATE_TEST_SUITE_P(
    Mf98Enc, LineRules,
    ::testing::Values(
        RuleCase{"HalfOfTenMiB", K::Mf98Enc, "Read in 5242880 bytes", 10240, 10240, 5120, none},
        RuleCase{"StandInProgressLine", K::Mf98Enc, "Read in 2097152 bytes", 4096, 4096, 2048, none},
        RuleCase{"RoundsTowardZero", K::Mf98Enc, "in 2047 bytes", 10, 10, 1, none},
        RuleCase{"BelowOneKiB", K::Mf98Enc, "in 1023 bytes", 10, 10, 0, none},
        RuleCase{"NegativeRoundsTowardZero", K::Mf98Enc, "in -1500 bytes", 10, 10, -1, none},
        RuleCase{"TabsAndControlsTrimmed", K::Mf98Enc, "in\t3072\x01 bytes", 10, 10, 3, none},
        RuleCase{"InInsideAWordWithTextBeforeBytes", K::Mf98Enc, "Encoding 1024 of 2048 bytes", 10, 10, none,
                 none},
        RuleCase{"InInsideAWordThenBareNumber", K::Mf98Enc, "Begin 4096 bytes", 10, 10, 4, none},
        RuleCase{"WithoutBytes", K::Mf98Enc, "Read in 4096", 10, 10, none, none},
        RuleCase{"WithoutInFromSecondCharacter", K::Mf98Enc, "x 8192 bytes", 10, 10, 8, none},
        RuleCase{"WithoutInFirstCharacterSkipped", K::Mf98Enc, "18192 bytes", 10, 10, 8, none},
        RuleCase{"InIsCaseSensitive", K::Mf98Enc, "READ IN 4096 bytes", 10, 10, none, none},
        RuleCase{"SignedNumber", K::Mf98Enc, "in +4096 bytes", 10, 10, 4, none},
        RuleCase{"BlankAfterSign", K::Mf98Enc, "in - 4096 bytes", 10, 10, none, none},
        RuleCase{"EmptyNumber", K::Mf98Enc, "in bytes", 10, 10, none, none},
        RuleCase{"LargeSource", K::Mf98Enc, "in 104857600 bytes", 204800, 204800, 102400, none}),
    [](const auto &info) { return std::string(info.param.name); });

// A STATUS line of any case gives a percentage: a bare number in the field after the colon, even
// with trailing blanks or a following " % done", counts. A '%' stuck to the number ("47%") makes
// the field unreadable. Only an upper-case "ERROR" line becomes the box, word for word.
INSTANTIATE_TEST_SUITE_P(
    BladeEnc, LineRules,
    ::testing::Values(
        RuleCase{"PercentSignInsideTheField", K::BladeEnc, "Status: 47% done", 0, 100, none, none},
        RuleCase{"BareNumberInTheField", K::BladeEnc, "Status: 47  ", 0, 100, 47, none},
        RuleCase{"StandInStatusLine", K::BladeEnc, "STATUS:  47 % done", 0, 100, 47, none},
        RuleCase{"Hundred", K::BladeEnc, "STATUS: 100 % done", 0, 100, 100, none},
        RuleCase{"ShortStatusLine", K::BladeEnc, "STATUS: 5", 0, 100, 5, none},
        RuleCase{"StatusOnly", K::BladeEnc, "STATUS", 0, 100, none, none},
        RuleCase{"OtherLine", K::BladeEnc, "Encoding file.wav", 0, 100, none, none},
        RuleCase{"ErrorLine", K::BladeEnc, "ERROR: cannot read x.wav", 0, 100, none,
                 QString("ERROR: cannot read x.wav")},
        RuleCase{"LowerCaseErrorRaisesNothing", K::BladeEnc, "error: cannot read", 0, 100, none, none}),
    [](const auto &info) { return std::string(info.param.name); });

// A FRAMES line of any case takes the two characters after '[' as the percentage: "[42%]" → 42,
// "[100%]" → 10, "[ 7%]" → 7, while "[7%]" reads "7%" and gives nothing. The not-16-bit line
// raises its fixed box in any case, but only when nothing follows the "!!!".
INSTANTIATE_TEST_SUITE_P(
    Plugger, LineRules,
    ::testing::Values(RuleCase{"TwoDigits", K::Plugger, "FRAMES 10/20 [42%]", 0, 100, 42, none},
                      RuleCase{"ThreeDigitsGiveTheFirstTwo", K::Plugger, "FRAMES [100%]", 0, 100, 10, none},
                      RuleCase{"BlankAndDigit", K::Plugger, "frames [ 7%]", 0, 100, 7, none},
                      RuleCase{"DigitAndPercent", K::Plugger, "FRAMES [7%]", 0, 100, none, none},
                      RuleCase{"NoBracketTakesFirstTwo", K::Plugger, "FRAMES 42", 0, 100, none, none},
                      RuleCase{"NotAFramesLine", K::Plugger, "Total [42%]", 0, 100, none, none},
                      RuleCase{"Not16Bit", K::Plugger, "NOT 16 BIT !!!", 0, 100, none,
                               QString("ERROR: Not 16bit sample")},
                      RuleCase{"Not16BitAnyCase", K::Plugger, "Not 16 bit !!!", 0, 100, none,
                               QString("ERROR: Not 16bit sample")},
                      RuleCase{"Not16BitWithMore", K::Plugger, "NOT 16 BIT !!! ", 0, 100, none, none}),
    [](const auto &info) { return std::string(info.param.name); });

// Leading spaces and one sign are allowed; a trailing blank, an inner blank, a tab, a hex prefix
// or non-ASCII digits all give nullopt. The largest qint64 is read, one more overflows to nullopt.
TEST(ValidNumber, Cases)
{
    EXPECT_EQ(ValidNumber("42"), 42);
    EXPECT_EQ(ValidNumber("   42"), 42);
    EXPECT_EQ(ValidNumber("  -7"), -7);
    EXPECT_EQ(ValidNumber(" 7"), 7);
    EXPECT_EQ(ValidNumber("+56"), 56);
    EXPECT_EQ(ValidNumber("9223372036854775807"), Q_INT64_C(9223372036854775807));
    EXPECT_EQ(ValidNumber("9223372036854775808"), std::nullopt);
    EXPECT_EQ(ValidNumber("42 "), std::nullopt);
    EXPECT_EQ(ValidNumber("4 2"), std::nullopt);
    EXPECT_EQ(ValidNumber(""), std::nullopt);
    EXPECT_EQ(ValidNumber("  "), std::nullopt);
    EXPECT_EQ(ValidNumber("-"), std::nullopt);
    EXPECT_EQ(ValidNumber("\t42"), std::nullopt);
    EXPECT_EQ(ValidNumber("0x10"), std::nullopt);
    EXPECT_EQ(ValidNumber(QString::fromUtf8("٤٢")), std::nullopt); // only ASCII digits
}

} // namespace
