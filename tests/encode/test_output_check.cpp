/*
 * Checks CheckEncodedOutput, which decodes an encoder's MP3 output and holds it against the WAV
 * source and against an OutputExpectation. ExpectedOutput builds that expectation from an encoder
 * kind and the mode, bitrate and layer texts. A verdict passes, fails with a reason in words, or
 * ends aborted when its abort flag is raised. Each test writes its source and output into a
 * temporary directory of its own. DecodeOutput is also checked: decoding in two halves must find
 * exactly what one whole decode finds.
 */
#include "AudioFixtures.h"
#include "Mp3Fixtures.h"
#include "QtPrinting.h"

#include "encode/core/OutputCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <tuple>

namespace {

// A WAV source and MP3 outputs beside it, checked the way a run checks them.
class OutputCheckTest : public ::testing::Test {
public:
    // Every call writes the same source.wav, so a test has one source at a time; EXPECT rather
    // than ASSERT is used because the helper returns a value.
    QString source(double seconds, int channels = 2, int rate = 44100)
    {
        const QString path = dir.filePath(QStringLiteral("source.wav"));
        fixtures::WavFormat format;
        format.channels = channels;
        format.sampleRate = rate;
        EXPECT_TRUE(fixtures::WriteWavSeconds(path, seconds, format));
        return path;
    }
    // As the cases use it, a format reads {layer, channels, sample rate, kbit/s, info tag}; the
    // fixture's error text is printed if writing fails.
    QString mp3(double seconds, const fixtures::Mp3Format &format = {})
    {
        const QString path = dir.filePath(QStringLiteral("out.mp3"));
        QString error;
        EXPECT_TRUE(fixtures::WriteMp3(path, seconds, format, &error)) << error.toStdString();
        return path;
    }
    // Writes raw bytes to the same out.mp3 path, for outputs that are broken on purpose.
    QString bytes(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("out.mp3"));
        EXPECT_TRUE(fixtures::WriteBytes(path, content));
        return path;
    }

    // Removed together with the fixture, so no file outlives a test.
    QTemporaryDir dir;
    // Plugger, "Stereo", "128 Kbit/s": Layer III, two channels, 128 kbit/s.
    OutputExpectation asked = ExpectedOutput(EncoderKind::Plugger, QStringLiteral("Stereo"),
                                             QStringLiteral("128 Kbit/s"), QStringLiteral("Layer III"));
};

TEST_F(OutputCheckTest, AWholeFileAsAskedPasses)
{
    const QString wav = source(2.0);
    const OutputVerdict verdict = CheckEncodedOutput(mp3(2.0), wav, asked);
    EXPECT_TRUE(verdict.passed) << verdict.reason.toStdString();
    EXPECT_FALSE(verdict.aborted);
}

// A one-channel 22050 Hz source checked under the Stereo expectation passes with a one-channel
// output.
TEST_F(OutputCheckTest, AMonoSourceInAStereoModeMayGiveOneChannel)
{
    const QString wav = source(1.0, 1, 22050);
    const OutputVerdict verdict = CheckEncodedOutput(mp3(1.0, {3, 1, 22050, 128, true}), wav, asked);
    EXPECT_TRUE(verdict.passed) << verdict.reason.toStdString();
}

TEST_F(OutputCheckTest, SoundUpToTwoFramesLongerThanTheSourcePasses)
{
    // Layer II has no gapless information: the encoder's delay and its last
    // frame's padding are decoded as well.
    const QString wav = source(2.0);
    const OutputExpectation layerII =
        ExpectedOutput(EncoderKind::Mf98Enc, QStringLiteral("Stereo"), QStringLiteral("192 Kbit/s"),
                       QStringLiteral("Layer II"));
    // A Layer II output of the source's length passes, while the TooLong case shows that 0.1 s
    // extra in Layer III fails.
    const OutputVerdict verdict = CheckEncodedOutput(mp3(2.0, {2, 2, 44100, 192, false}), wav, layerII);
    EXPECT_TRUE(verdict.passed) << verdict.reason.toStdString();
}

// Each fault an encoder can hide behind exit status 0, with the reason that
// the box shows for it.
struct FaultCase {
    // The maker receives the fixture so it can write into that fixture's own directory.
    const char *name;
    std::function<QString(OutputCheckTest &)> makeOutput;
    double sourceSeconds;
    OutputExpectation asked;
    const char *reason; // exact; a trailing '*' matches any end
};

void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.name;
}

// The fixture's files for a table row.
class OutputFault : public OutputCheckTest {
public:
    // The empty TestBody makes the fixture a plain object, so each table row gets its own
    // directory and helpers inside a parameterized test.
    void TestBody() override {}
};

// Turns the table's C strings into the QStrings that ExpectedOutput takes.
OutputExpectation Asked(EncoderKind kind, const char *mode, const char *bitrate, const char *layer)
{
    return ExpectedOutput(kind, QString::fromLatin1(mode), QString::fromLatin1(bitrate),
                          QString::fromLatin1(layer));
}

class OutputFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(OutputFaults, FailWithTheReasonInWords)
{
    const FaultCase &c = GetParam();
    OutputFault bed;
    const QString wav = bed.source(c.sourceSeconds);
    // The source is written before the output, so a maker may rely on the directory existing.
    const QString out = c.makeOutput(bed);
    const OutputVerdict verdict = CheckEncodedOutput(out, wav, c.asked);
    EXPECT_FALSE(verdict.passed);
    EXPECT_FALSE(verdict.aborted);
    const QString reason = QString::fromUtf8(c.reason);
    // A reason ending in '*' is checked as a prefix, for reasons whose tail the case does not fix.
    if (reason.endsWith(QLatin1Char('*'))) {
        EXPECT_TRUE(verdict.reason.startsWith(reason.chopped(1))) << verdict.reason.toStdString();
    } else {
        EXPECT_EQ(verdict.reason, reason);
    }
}

const EncoderKind kPlugger = EncoderKind::Plugger;
const EncoderKind kMf98 = EncoderKind::Mf98Enc;

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFaults,
    ::testing::Values(
        FaultCase{"AnotherBitrate",
                  [](OutputCheckTest &t) {
                      // A whole, well-formed stream that fails on bitrate alone: 160 kbit/s
                      // written where 320 was asked.
                      return t.mp3(2.0, {3, 2, 44100, 160, true});
                  },
                  2.0, Asked(kPlugger, "Stereo", "320 Kbit/s", "Layer III"),
                  "the encoder wrote 160 kbit/s where 320 kbit/s were asked"},
        FaultCase{"Mf98BitrateIsTwiceTheChannelsShare",
                  [](OutputCheckTest &t) {
                      // Mf98Enc with "Joint Stereo" and "  56 Kbit/s" expects 56, as the leading
                      // blanks are accepted, so a 112 kbit/s stream fails. In the neighbouring
                      // OneFrameShort case, 2.0 − 1152/44100 ≈ 1.974 s is reported with two
                      // decimals, because at one decimal both lengths would read 2.0.
                      return t.mp3(2.0, {3, 2, 44100, 112, true});
                  },
                  2.0, Asked(kMf98, "Joint Stereo", "  56 Kbit/s", "Layer III"),
                  "the encoder wrote 112 kbit/s where 56 kbit/s were asked"},
        FaultCase{"FarTooShort", [](OutputCheckTest &t) { return t.mp3(3.2); }, 60.0,
                  Asked(kPlugger, "Stereo", "128 Kbit/s", "Layer III"),
                  "the output holds 3.2 s of sound, the source 60.0 s"},
        FaultCase{"OneFrameShort", [](OutputCheckTest &t) { return t.mp3(2.0 - 1152.0 / 44100); }, 2.0,
                  Asked(kPlugger, "Stereo", "128 Kbit/s", "Layer III"),
                  "the output holds 1.97 s of sound, the source 2.00 s"},
        FaultCase{"TooLong", [](OutputCheckTest &t) { return t.mp3(2.1); }, 2.0,
                  Asked(kPlugger, "Stereo", "128 Kbit/s", "Layer III"),
                  "the output holds 2.1 s of sound, the source 2.0 s"},
        FaultCase{"HalfTheFile",
                  [](OutputCheckTest &t) {
                      const QByteArray whole = fixtures::EncodeMp3(4.0);
                      // The first half of a 4 s stream decodes cleanly as 2.0 s, so a cut-off file
                      // is reported as short sound rather than as a decoding error.
                      return t.bytes(whole.left(whole.size() / 2));
                  },
                  4.0, Asked(kPlugger, "Stereo", "128 Kbit/s", "Layer III"),
                  "the output holds 2.0 s of sound, the source 4.0 s"},
        FaultCase{"Garbage",
                  [](OutputCheckTest &t) { return t.bytes(QByteArray("garbage\n").repeated(4000)); }, 2.0,
                  Asked(kPlugger, "Stereo", "128 Kbit/s", "Layer III"), "the output holds no MPEG audio"},
        FaultCase{"Empty", [](OutputCheckTest &t) { return t.bytes({}); }, 2.0,
                  Asked(kPlugger, "Stereo", "128 Kbit/s", "Layer III"), "the output holds no MPEG audio"},
        FaultCase{"BrokenInTheMiddle",
                  [](OutputCheckTest &t) {
                      QByteArray whole = fixtures::EncodeMp3(4.0);
                      // 3000 bytes of 'x' over the middle make decoding stop partway; only the
                      // start of the reason is fixed.
                      whole.replace(whole.size() / 2, 3000, QByteArray(3000, 'x'));
                      return t.bytes(whole);
                  },
                  4.0, Asked(kPlugger, "Stereo", "128 Kbit/s", "Layer III"),
                  "the output cannot be decoded after *"},
        FaultCase{"AnotherLayer",
                  [](OutputCheckTest &t) {
                      // Layer II with every other property as asked fails on the layer alone.
                      return t.mp3(2.0, {2, 2, 44100, 192, false});
                  },
                  2.0, Asked(kMf98, "Stereo", "192 Kbit/s", "Layer III"),
                  "the encoder wrote Layer II where Layer III was asked"},
        FaultCase{"StereoWhereMonoWasAsked", [](OutputCheckTest &t) { return t.mp3(2.0); }, 2.0,
                  Asked(kPlugger, "Mono", "128 Kbit/s", "Layer III"),
                  "the encoder wrote 2 channels where the mode \"Mono\" asks for 1 for a stereo source"},
        FaultCase{"MonoOfAStereoSource",
                  [](OutputCheckTest &t) {
                      // Dual Mono with a stereo source asks for 2 channels, so a one-channel
                      // output fails; singular "channel" is used for 1.
                      return t.mp3(2.0, {3, 1, 44100, 128, true});
                  },
                  2.0, Asked(kMf98, "Dual Mono", "256 Kbit/s", "Layer III"),
                  "the encoder wrote 1 channel where the mode \"Dual Mono\" asks for 2 for a stereo source"},
        FaultCase{"Missing", [](OutputCheckTest &t) { return t.dir.filePath(QStringLiteral("none.mp3")); },
                  2.0, Asked(kPlugger, "Stereo", "128 Kbit/s", "Layer III"),
                  "the output file cannot be read (*"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OutputCheckTest, ARaisedAbortEndsTheCheckWithoutAVerdict)
{
    const QString wav = source(2.0);
    // The flag is raised before the call, so the check ends aborted and does not pass, whatever
    // the files hold.
    const std::atomic_bool abort{true};
    const OutputVerdict verdict = CheckEncodedOutput(mp3(2.0), wav, asked, &abort);
    EXPECT_TRUE(verdict.aborted);
    EXPECT_FALSE(verdict.passed);
}

// What each encoder's command line asks for, by the texts of the Configure page.
struct ExpectationCase {
    const char *name;
    EncoderKind kind;
    const char *mode, *bitrate, *layer;
    // The layer number 1–3; wantBitrate is in kbit/s, 0 when none is asked.
    int wantLayer;
    OutputExpectation::Channels wantChannels;
    int wantBitrate;
};

void PrintTo(const ExpectationCase &c, std::ostream *out)
{
    *out << c.name;
}

class Expectations : public ::testing::TestWithParam<ExpectationCase> {};

TEST_P(Expectations, FollowTheCommandLine)
{
    const ExpectationCase &c = GetParam();
    const OutputExpectation e = Asked(c.kind, c.mode, c.bitrate, c.layer);
    EXPECT_EQ(e.layer, c.wantLayer);
    EXPECT_EQ(e.channels, c.wantChannels);
    EXPECT_EQ(e.bitrateKbps, c.wantBitrate);
}

using Ch = OutputExpectation::Channels;
// Mf98Enc takes Dual Mono as two channels at the whole bitrate. A typed layer text gives Layer III
// and an unknown mode gives Stereo. BladeEnc and Plugger ignore the layer and always expect III,
// and a bitrate text without a number asks for none (0).
INSTANTIATE_TEST_SUITE_P(
    Cases, Expectations,
    ::testing::Values(
        ExpectationCase{"Mf98DualMonoHalvesThenDoubles", kMf98, "Dual Mono", "  56 Kbit/s", "Layer III", 3,
                        Ch::Stereo, 56},
        ExpectationCase{"Mf98MonoKeepsTheWhole", kMf98, "Mono", "320 Kbit/s", "Layer I", 1, Ch::Mono, 320},
        ExpectationCase{"Mf98LayerII", kMf98, "Joint Stereo", "192 Kbit/s", "Layer II", 2, Ch::Stereo, 192},
        ExpectationCase{"Mf98TypedLayerIsLayerIII", kMf98, "Stereo", "128 Kbit/s", "layer 2", 3, Ch::Stereo,
                        128},
        ExpectationCase{"Mf98TypedModeIsStereo", kMf98, "Quad", "128 Kbit/s", "Layer III", 3, Ch::Stereo,
                        128},
        ExpectationCase{"BladeTakesNoLayer", EncoderKind::BladeEnc, "Mono", "  40 Kbit/s", "Layer II", 3,
                        Ch::Mono, 40},
        ExpectationCase{"PluggerStereo", kPlugger, "Stereo", "  32 Kbit/s", "Layer I", 3, Ch::Stereo, 32},
        ExpectationCase{"NoNumberAsksNoBitrate", kPlugger, "Stereo", "fast", "Layer III", 3, Ch::Stereo, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// Decoding in two halves at once gives what one decode from start to end
// gives, for whole streams of each kind the encoders write and for the broken
// ones the check must catch, wherever the fault lies.
struct HalvesCase {
    const char *name;
    std::function<QByteArray()> bytes;
    // The expected piece count for the halves decode; the whole decode always reports one piece.
    bool split; // long and whole enough to be decoded in two pieces
};

void PrintTo(const HalvesCase &c, std::ostream *out)
{
    *out << c.name;
}

class Halves : public ::testing::TestWithParam<HalvesCase> {};

// Everything a decode found but how it was split.
auto Findings(const DecodedOutput &d)
{
    // Every field but the piece count, so a single tuple comparison shows any difference that
    // splitting made.
    return std::make_tuple(d.openError, d.error, d.aborted, d.rate, d.channels, d.samples, d.frames,
                           d.firstLayer, d.otherLayer, d.lowestBitrate, d.highestBitrate, d.monoFrames,
                           d.stereoFrames);
}

TEST_P(Halves, GiveWhatAWholeDecodeGives)
{
    const HalvesCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.mp3"));
    ASSERT_TRUE(fixtures::WriteBytes(path, c.bytes()));
    // The same file is decoded both ways and the findings compared, whatever the bytes.
    const DecodedOutput whole = DecodeOutput(path, OutputDecoding::Whole);
    const DecodedOutput halves = DecodeOutput(path, OutputDecoding::InHalves);
    EXPECT_EQ(whole.pieces, 1);
    EXPECT_EQ(halves.pieces, c.split ? 2 : 1);
    EXPECT_EQ(Findings(halves), Findings(whole));
}

QByteArray Mp3(double seconds, const fixtures::Mp3Format &format = {})
{
    QString error;
    const QByteArray bytes = fixtures::EncodeMp3(seconds, format, &error);
    // An empty encode means the fixture failed; its error text is printed.
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    return bytes;
}

QByteArray Overwritten(QByteArray bytes, double at, const QByteArray &with)
{
    // Overwrites with.size() bytes starting at the fraction "at" of the length, keeping the size;
    // 0.3 on a 100000-byte file starts at byte 30000.
    return bytes.replace(qsizetype(double(bytes.size()) * at), with.size(), with);
}

// By these cases, a short stream, garbage, or a fault in the first half gives one piece, while a
// cut, a fault or trailing garbage in the second half still splits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Halves,
    ::testing::Values(HalvesCase{"LayerIIIStereoWithInfoTag", [] { return Mp3(12.0); }, true},
                      HalvesCase{"LayerIIIMono22k",
                                 [] {
                                     return Mp3(12.0, {3, 1, 22050, 64, true});
                                 },
                                 true},
                      HalvesCase{"LayerIIIMono8kHalfFrames",
                                 [] {
                                     return Mp3(20.0, {3, 1, 8000, 16, true});
                                 },
                                 true},
                      HalvesCase{"LayerIIIWithoutInfoTag",
                                 [] {
                                     return Mp3(12.0, {3, 2, 44100, 128, false});
                                 },
                                 true},
                      HalvesCase{"LayerII48k",
                                 [] {
                                     return Mp3(12.0, {2, 2, 48000, 192, false});
                                 },
                                 true},
                      HalvesCase{"WithAnId3v1Tag", [] { return Mp3(12.0) + "TAG" + QByteArray(125, ' '); },
                                 true},
                      HalvesCase{"TwoStreamsOneAfterTheOther", [] { return Mp3(6.0) + Mp3(6.0); }, true},
                      HalvesCase{"TooShortToSplit", [] { return Mp3(0.5); }, false},
                      HalvesCase{"CutOffAt60Percent",
                                 [] { return Mp3(12.0).left(qsizetype(Mp3(12.0).size() * 0.6)); }, true},
                      HalvesCase{"CutOffInsideAFrame",
                                 [] {
                                     const QByteArray b = Mp3(12.0);
                                     // 37 bytes past the middle, so the file ends inside a frame.
                                     return b.left(b.size() / 2 + 37);
                                 },
                                 true},
                      HalvesCase{"BrokenInTheFirstHalf",
                                 [] { return Overwritten(Mp3(12.0), 0.3, QByteArray(3000, 'x')); }, false},
                      HalvesCase{"BrokenInTheSecondHalf",
                                 [] { return Overwritten(Mp3(12.0), 0.75, QByteArray(3000, 'x')); }, true},
                      HalvesCase{"GarbageAtTheEnd", [] { return Mp3(12.0) + QByteArray(5000, 'x'); }, true},
                      HalvesCase{"Garbage", [] { return QByteArray("garbage\n").repeated(4000); }, false}),
    [](const auto &info) { return std::string(info.param.name); });
