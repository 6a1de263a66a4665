// The engine's file outputs against the mpg123 program's own decode: the same
// samples, sample for sample, in a 16-bit WAV file at the source's rate and
// channel count, and the same samples without a header in a raw file.
#include "AudioFixtures.h"
#include "EngineFixtures.h"
#include "Mp3Fixtures.h"
#include "QtPrinting.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

using namespace fixtures;

// An ID3v2.4 tag of `bodySize` bytes (all padding) claiming `claimedSize`.
QByteArray Id3v2Tag(int bodySize, int claimedSize)
{
    // The six bytes are the tag's magic, version and flag bytes. The size follows in four bytes of
    // seven bits each, high byte first: 3000 becomes 0, 0, 23, 56, since 23 × 128 + 56 = 3000.
    QByteArray tag("ID3\x04\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        tag.append(char((claimedSize >> shift) & 0x7f));
    tag.append(QByteArray(bodySize, '\0'));
    return tag;
}

// One source for the reference comparison. name becomes the test's name, and change reshapes the
// encoded bytes before they are written. fileName is set only by the case that tests awkward
// names.
struct SourceCase {
    const char *name;
    Mp3Format format;
    double seconds;
    // Changes the encoded bytes (a cut, a tag in front); null keeps them.
    QByteArray (*change)(const QByteArray &);
    const char *fileName = "source.mp3";
};

QByteArray CutInAFrame(const QByteArray &bytes)
{
    // Keeps three fifths of the bytes plus 7, e.g. 6007 of 10000, so the stream stops partway and
    // both decoders must agree on where the samples end.
    return bytes.left(bytes.size() * 3 / 5 + 7);
}
QByteArray SmallTagFirst(const QByteArray &bytes)
{
    // Size field and body agree at 200 bytes, so the first frame starts right after the tag.
    return Id3v2Tag(200, 200) + bytes;
}
// A tag whose size field swallows the first frames: what follows them decodes.
QByteArray TagOverFirstFrames(const QByteArray &bytes)
{
    // With no body, the 3000 claimed bytes are the MP3's own first bytes.
    return Id3v2Tag(0, 3000) + bytes;
}

class MatchesReferenceDecoder : public ::testing::TestWithParam<SourceCase> {};

TEST_P(MatchesReferenceDecoder, WavAndRawHoldTheReferenceSamples)
{
    const SourceCase &source = GetParam();
    QTemporaryDir dir;
    const QString input = dir.filePath(QString::fromUtf8(source.fileName));
    QString error;
    QByteArray bytes = EncodeMp3(source.seconds, source.format, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    if (source.change)
        bytes = source.change(bytes);
    ASSERT_TRUE(WriteBytes(input, bytes));
    const QString reference = dir.filePath("reference.wav");
    // The mpg123 program decodes the same file. Its WAV is the expectation for samples, rate,
    // channels and length.
    ASSERT_TRUE(ReferenceDecode(input, reference));
    const WavContent expected = ReadWav(reference);
    ASSERT_TRUE(expected.ok);
    ASSERT_GT(expected.frames(), 0);

    QString reason;
    const auto engine = DecodeEngine::create(&reason);
    ASSERT_TRUE(engine) << reason.toStdString();
    EngineRecorder recorder(*engine);
    // A blank, an umlaut and quotes in the output name check that the target string carries such
    // names unchanged.
    const QString wav = dir.filePath(QStringLiteral("out ä 'q'.wav"));
    DecodeLikeTheWindow(*engine, input, "wav:" + wav, recorder);
    ASSERT_TRUE(recorder.errors().isEmpty()) << recorder.errors().first().reason.toStdString();
    ASSERT_TRUE(recorder.states().contains(3));

    const WavContent decoded = ReadWav(wav);
    ASSERT_TRUE(decoded.ok);
    // Whatever the source's layer or rate, the engine writes 16-bit PCM.
    EXPECT_EQ(decoded.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(decoded.channels, expected.channels);
    EXPECT_EQ(decoded.sampleRate, expected.sampleRate);
    EXPECT_EQ(decoded.frames(), expected.frames());
    EXPECT_TRUE(decoded.samples == expected.samples);

    const QString raw = dir.filePath("out.raw");
    EngineRecorder rawRecorder(*engine);
    // The same engine decodes again into headerless raw output. A fresh recorder keeps the first
    // run's events from satisfying these checks.
    DecodeLikeTheWindow(*engine, input, "raw:" + raw, rawRecorder);
    ASSERT_TRUE(rawRecorder.states().contains(3));
    // The raw bytes must equal the sample bytes inside the data chunks of both WAV files, the
    // engine's and the reference's.
    EXPECT_TRUE(FileBytes(raw) == WavDataChunk(wav));
    EXPECT_TRUE(FileBytes(raw) == WavDataChunk(reference));
}

// Each case's name becomes the test name, so names must be unique and made only of letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Sources, MatchesReferenceDecoder,
    ::testing::Values(SourceCase{"Layer3Stereo44k", {3, 2, 44100, 128, true}, 3.0, nullptr},
                      SourceCase{"Layer3Mono44k", {3, 1, 44100, 64, true}, 3.0, nullptr},
                      SourceCase{"Layer3Stereo22k", {3, 2, 22050, 64, true}, 3.0, nullptr},
                      SourceCase{"Layer3Mono8k", {3, 1, 8000, 16, true}, 3.0, nullptr},
                      SourceCase{"Layer3WithoutInfoTag", {3, 2, 44100, 128, false}, 2.0, nullptr},
                      SourceCase{"Layer2Stereo48k", {2, 2, 48000, 192, true}, 3.0, nullptr},
                      SourceCase{"Layer2Mono44k", {2, 1, 44100, 96, true}, 2.0, nullptr},
                      SourceCase{"CutInTheMiddleOfAFrame", {3, 2, 44100, 128, true}, 3.0, CutInAFrame},
                      SourceCase{"Id3v2TagFirst", {3, 2, 44100, 128, true}, 2.0, SmallTagFirst},
                      SourceCase{
                          "Id3v2TagOverTheFirstFrames", {3, 2, 44100, 128, true}, 2.0, TagOverFirstFrames},
                      SourceCase{"NameWithBlanksQuotesAndUmlauts",
                                 {3, 2, 44100, 128, true},
                                 1.0,
                                 nullptr,
                                 "a \"b\" 'c' äöü ß.mp3"}),
    [](const ::testing::TestParamInfo<SourceCase> &info) { return std::string(info.param.name); });

} // namespace
