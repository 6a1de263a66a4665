/*
 * Checks the helpers that turn a source file, an output directory and the mode, bitrate and layer
 * texts into an encoder command line, and the mapping from a priority list index to a worker
 * thread priority. Mp3NameFor and BitrateNumberText are tested on their own.
 * BuildEncoderCommandLine is then checked per encoder kind, and each case gives both the exact
 * command text and the argument list that text stands for, so the two must stay in step. Quotes
 * inside paths go into the text unescaped, so the text alone could not always be split back into
 * the same arguments.
 */
#include "QtPrinting.h"

#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderPriority.h"

#include <gtest/gtest.h>

namespace {

// One Mp3NameFor case: the source path, the directory the result goes into, and the full expected
// path, all as UTF-8 text.
struct NameCase {
    const char *source;
    const char *outputDir;
    const char *expected;
};

// A parameterised fixture, so each NameCase runs and fails as its own test.
class Mp3NameForTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(Mp3NameForTest, JoinsDirectoryAndRenamedFileName)
{
    const NameCase &c = GetParam();
    // The directory is put in front exactly as given, with no separator added: "/MP3/" and "a.wav"
    // give "/MP3/a.mp3", and an empty directory leaves just "a.mp3". A name with no suffix, such
    // as "ab", simply gains ".mp3".
    EXPECT_EQ(Mp3NameFor(QString::fromUtf8(c.source), QString::fromUtf8(c.outputDir)),
              QString::fromUtf8(c.expected));
}

// The last case keeps blanks, quotes and non-ASCII letters in both the directory and the name,
// which shows that nothing in the result is escaped or quoted.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3NameForTest,
    ::testing::Values(NameCase{"/WAV/a.wav", "/MP3/", "/MP3/a.mp3"},
                      NameCase{"/WAV/SONG.WAV", "/MP3/", "/MP3/SONG.mp3"},
                      // the whole suffix is replaced, whatever its length
                      NameCase{"/WAV/clip.flac", "/MP3/", "/MP3/clip.mp3"},
                      NameCase{"/WAV/ab", "/MP3/", "/MP3/ab.mp3"}, NameCase{"a.wav", "/MP3/", "/MP3/a.mp3"},
                      NameCase{"/WAV/a.wav", "", "a.mp3"},
                      NameCase{"/my music/Ünïcode \"x\".wav", "/out dir/", "/out dir/Ünïcode \"x\".mp3"}));

TEST(BitrateNumberText, TakesTheFirstFourCharactersTrimmed)
{
    // The first four characters are taken and then trimmed: "  32 Kbit/s" gives "  32" and then
    // "32", and "128 Kbit/s" gives "128 " and then "128". Leading blanks use up some of those four
    // characters.
    EXPECT_EQ(BitrateNumberText(QStringLiteral("  32 Kbit/s")), QStringLiteral("32"));
    EXPECT_EQ(BitrateNumberText(QStringLiteral("128 Kbit/s")), QStringLiteral("128"));
    EXPECT_EQ(BitrateNumberText(QStringLiteral("\t64\n")), QStringLiteral("64"));
    // Nothing checks for a number, so a non-numeric label comes back cut to four letters; callers
    // that need a number must check it themselves (see Mf98EncNeedsANumericBitrate).
    EXPECT_EQ(BitrateNumberText(QStringLiteral("Output bitrate")), QStringLiteral("Outp"));
}

// One BuildEncoderCommandLine case. name labels the test and is all that PrintTo shows, kind picks
// the encoder, and the mode, bitrate and layer texts are passed on unparsed.
struct CommandCase {
    const char *name;
    EncoderKind kind;
    const char *source;
    const char *outputDir;
    const char *mode;
    const char *bitrate;
    const char *layer;
    const char *command;            // the Command text
    std::vector<const char *> argv; // the arguments it denotes
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes, so messages
// stay readable.
void PrintTo(const CommandCase &c, std::ostream *out)
{
    *out << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, BuildsTheExactTextAndItsArguments)
{
    const CommandCase &c = GetParam();
    const QString program = QStringLiteral("/opt/tw/prog");
    // The braced request lists kind, program, source, output directory, mode, bitrate and layer in
    // that order. An empty optional means no line could be built.
    const std::optional<EncoderCommandLine> line = BuildEncoderCommandLine(
        {c.kind, program, QString::fromUtf8(c.source), QString::fromUtf8(c.outputDir),
         QString::fromUtf8(c.mode), QString::fromUtf8(c.bitrate), QString::fromUtf8(c.layer)});
    // This is an ASSERT and not an EXPECT, because dereferencing an empty optional below would be
    // undefined.
    ASSERT_TRUE(line);
    // application is the program plus one blank. Joined to the command by one more blank it gives
    // the two blanks checked in ProgramIsFollowedByTwoBlanksOnTheWholeLine.
    EXPECT_EQ(line->application, program + QLatin1Char(' '));
    EXPECT_EQ(line->command, QString::fromUtf8(c.command));
    // The expected arguments are decoded from UTF-8 like the inputs, so non-ASCII letters and
    // quotes compare exactly.
    QStringList argv;
    for (const char *a : c.argv)
        argv << QString::fromUtf8(a);
    EXPECT_EQ(line->arguments, argv);
}

INSTANTIATE_TEST_SUITE_P(
    Mf98Enc, CommandLineTest,
    ::testing::Values(CommandCase{"DualMono56Layer3",
                                  EncoderKind::Mf98Enc,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Dual Mono",
                                  "  56 Kbit/s",
                                  "Layer III",
                                  R"("/WAV/a.wav" "/MP3/a.mp3" -M2 -B28)",
                                  {"/WAV/a.wav", "/MP3/a.mp3", "-M2", "-B28"}},
                      CommandCase{"Mono320Layer1",
                                  EncoderKind::Mf98Enc,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Mono",
                                  "320 Kbit/s",
                                  "Layer I",
                                  R"("/WAV/a.wav" "/MP3/a.mp3" -M3 -B320 -L1)",
                                  {"/WAV/a.wav", "/MP3/a.mp3", "-M3", "-B320", "-L1"}},
                      CommandCase{"Joint128Layer2",
                                  EncoderKind::Mf98Enc,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Joint Stereo",
                                  "128 Kbit/s",
                                  "Layer II",
                                  R"("/WAV/a.wav" "/MP3/a.mp3" -M1 -B64 -L2)",
                                  {"/WAV/a.wav", "/MP3/a.mp3", "-M1", "-B64", "-L2"}},
                      CommandCase{"Stereo48",
                                  EncoderKind::Mf98Enc,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Stereo",
                                  "  48 Kbit/s",
                                  "Layer III",
                                  R"("/WAV/a.wav" "/MP3/a.mp3" -M0 -B24)",
                                  {"/WAV/a.wav", "/MP3/a.mp3", "-M0", "-B24"}},
                      // texts typed by hand that match no item add no option; the number is halved
                      CommandCase{"TypedModeAndLayer",
                                  EncoderKind::Mf98Enc,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "stereo",
                                  "112 Kbit/s",
                                  "layer I",
                                  R"("/WAV/a.wav" "/MP3/a.mp3" -B56)",
                                  {"/WAV/a.wav", "/MP3/a.mp3", "-B56"}},
                      CommandCase{"PathsWithBlanksQuotesAndLetters",
                                  EncoderKind::Mf98Enc,
                                  "/my wav/say \"hi\" é.wav",
                                  "/out dir/",
                                  "Stereo",
                                  "128 Kbit/s",
                                  "Layer III",
                                  "\"/my wav/say \"hi\" é.wav\" \"/out dir/say \"hi\" é.mp3\" -M0 -B64",
                                  {"/my wav/say \"hi\" é.wav", "/out dir/say \"hi\" é.mp3", "-M0", "-B64"}}),
    [](const auto &info) { return std::string(info.param.name); });

// BladeEnc gives no output file name. The directory goes in as one unquoted -OUTDIR= argument,
// Mono adds -MONO, the bitrate number is passed whole as -64 or -128, and -QUIT -PRIO=HIGHEST ends
// every line. The text has two blanks after the quoted source and, unless the mode is Mono, two
// before -PRIO=, yet the argument list has no empty entries for them.
INSTANTIATE_TEST_SUITE_P(
    BladeEnc, CommandLineTest,
    ::testing::Values(CommandCase{"Mono64",
                                  EncoderKind::BladeEnc,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Mono",
                                  "  64 Kbit/s",
                                  "Layer III",
                                  R"("/WAV/a.wav"  -OUTDIR=/MP3/ -MONO -64 -QUIT -PRIO=HIGHEST)",
                                  {"/WAV/a.wav", "-OUTDIR=/MP3/", "-MONO", "-64", "-QUIT", "-PRIO=HIGHEST"}},
                      CommandCase{"Stereo128",
                                  EncoderKind::BladeEnc,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Stereo",
                                  "128 Kbit/s",
                                  "Layer III",
                                  R"("/WAV/a.wav"  -OUTDIR=/MP3/ -128 -QUIT  -PRIO=HIGHEST)",
                                  {"/WAV/a.wav", "-OUTDIR=/MP3/", "-128", "-QUIT", "-PRIO=HIGHEST"}},
                      // any mode but "Mono" counts as stereo, and the layer is not used
                      CommandCase{"JointStereoLayer1",
                                  EncoderKind::BladeEnc,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Joint Stereo",
                                  "  40 Kbit/s",
                                  "Layer I",
                                  R"("/WAV/a.wav"  -OUTDIR=/MP3/ -40 -QUIT  -PRIO=HIGHEST)",
                                  {"/WAV/a.wav", "-OUTDIR=/MP3/", "-40", "-QUIT", "-PRIO=HIGHEST"}},
                      // the output directory goes unquoted yet stays one argument
                      CommandCase{
                          "DirectoryWithBlanks",
                          EncoderKind::BladeEnc,
                          "/my wav/a b.wav",
                          "/out dir/ö \"q\"/",
                          "Mono",
                          "  32 Kbit/s",
                          "",
                          "\"/my wav/a b.wav\"  -OUTDIR=/out dir/ö \"q\"/ -MONO -32 -QUIT -PRIO=HIGHEST",
                          {"/my wav/a b.wav", "-OUTDIR=/out dir/ö \"q\"/", "-MONO", "-32", "-QUIT",
                           "-PRIO=HIGHEST"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Plugger quotes both paths, then adds "-b" with the bitrate text and "-z", and adds "-dm" only
// for Mono. Dual Mono counts as stereo and the layer is ignored. Unlike Mf98Enc, this encoder does
// not require the bitrate to be a number.
INSTANTIATE_TEST_SUITE_P(
    Plugger, CommandLineTest,
    ::testing::Values(CommandCase{"Stereo128",
                                  EncoderKind::Plugger,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Stereo",
                                  "128 Kbit/s",
                                  "Layer III",
                                  R"("/WAV/a.wav" "/MP3/a.mp3" -b 128 -z)",
                                  {"/WAV/a.wav", "/MP3/a.mp3", "-b", "128", "-z"}},
                      CommandCase{"Mono64",
                                  EncoderKind::Plugger,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Mono",
                                  "  64 Kbit/s",
                                  "Layer III",
                                  R"("/WAV/a.wav" "/MP3/a.mp3" -b 64 -z -dm)",
                                  {"/WAV/a.wav", "/MP3/a.mp3", "-b", "64", "-z", "-dm"}},
                      CommandCase{"DualMonoIsStereo",
                                  EncoderKind::Plugger,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Dual Mono",
                                  "  80 Kbit/s",
                                  "",
                                  R"("/WAV/a.wav" "/MP3/a.mp3" -b 80 -z)",
                                  {"/WAV/a.wav", "/MP3/a.mp3", "-b", "80", "-z"}},
                      // a bitrate typed by hand is passed on as text, split by the usual rules
                      CommandCase{"TypedBitrate",
                                  EncoderKind::Plugger,
                                  "/WAV/a.wav",
                                  "/MP3/",
                                  "Stereo",
                                  "1 2",
                                  "",
                                  R"("/WAV/a.wav" "/MP3/a.mp3" -b 1 2 -z)",
                                  {"/WAV/a.wav", "/MP3/a.mp3", "-b", "1", "2", "-z"}},
                      // the output is named after the source's whole suffix
                      CommandCase{"LongSuffix",
                                  EncoderKind::Plugger,
                                  "/in.d/a.b.flac",
                                  "/MP3/",
                                  "Stereo",
                                  "128 Kbit/s",
                                  "",
                                  R"("/in.d/a.b.flac" "/MP3/a.b.mp3" -b 128 -z)",
                                  {"/in.d/a.b.flac", "/MP3/a.b.mp3", "-b", "128", "-z"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Checks the full line as it would be shown: application already ends in a blank, and one more
// separates it from command.
TEST(CommandLine, ProgramIsFollowedByTwoBlanksOnTheWholeLine)
{
    const auto line = BuildEncoderCommandLine({EncoderKind::Plugger, QStringLiteral("/T/encoder/plugger.exe"),
                                               QStringLiteral("/WAV/a.wav"), QStringLiteral("/MP3/"),
                                               QStringLiteral("Stereo"), QStringLiteral("128 Kbit/s"),
                                               QStringLiteral("Layer III")});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->application + QLatin1Char(' ') + line->command,
              QStringLiteral(R"(/T/encoder/plugger.exe  "/WAV/a.wav" "/MP3/a.mp3" -b 128 -z)"));
}

TEST(CommandLine, Mf98EncNeedsANumericBitrate)
{
    // After BitrateNumberText these become "Outp", "", "1 2" and "x28", none of them a number.
    // Mf98Enc needs a number for its -B option, so it must refuse to build a line.
    for (const char *bitrate : {"Output bitrate", "", "1 2 Kbit/s", "x28 Kbit/s"}) {
        EXPECT_FALSE(BuildEncoderCommandLine({EncoderKind::Mf98Enc, QStringLiteral("/T/codec.exe"),
                                              QStringLiteral("/WAV/a.wav"), QStringLiteral("/MP3/"),
                                              QStringLiteral("Stereo"), QString::fromUtf8(bitrate),
                                              QStringLiteral("Layer III")}))
            << bitrate;
    }
}

// List indices 0 to 6 run from the highest thread priority down to the lowest.
TEST(EncoderPriority, MapsTheListIndexToTheWorkerPriority)
{
    EXPECT_EQ(EncoderPriorityFor(0), QThread::TimeCriticalPriority);
    EXPECT_EQ(EncoderPriorityFor(1), QThread::HighestPriority);
    EXPECT_EQ(EncoderPriorityFor(2), QThread::HighPriority);
    EXPECT_EQ(EncoderPriorityFor(3), QThread::NormalPriority);
    EXPECT_EQ(EncoderPriorityFor(4), QThread::LowPriority);
    EXPECT_EQ(EncoderPriorityFor(5), QThread::LowestPriority);
    EXPECT_EQ(EncoderPriorityFor(6), QThread::IdlePriority);
    // Any index outside 0 to 6 must give a result that tests false, so a bad index can never pass
    // for a priority.
    EXPECT_FALSE(EncoderPriorityFor(-1));
    EXPECT_FALSE(EncoderPriorityFor(7));
}

} // namespace
