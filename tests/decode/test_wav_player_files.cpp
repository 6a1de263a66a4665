// What the WAV player refuses to open, and the conversion of its samples into
// the sound device's format. Nothing here reaches the sound device: a file
// that cannot be played is refused before the device is looked for.
#include "AudioFixtures.h"
#include "Mp3Fixtures.h"
#include "NamedPipe.h"
#include "QtPrinting.h"

#include "decode/sound/PcmConverter.h"
#include "decode/sound/WavPlayer.h"
#include "decode/sound/WavStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fixtures;

// make builds the input inside the case's own temporary directory and returns the path to open. An
// empty reasonPart matches every reason, since QString::contains finds an empty string anywhere,
// so those cases only check that the open was refused.
struct RefusedCase {
    const char *name;
    std::function<QString(const QTemporaryDir &)> make; // gives the path to open
    const char *reasonPart;                             // the reason says this
};

void PrintTo(const RefusedCase &c, std::ostream *out)
{
    *out << c.name;
}

class WavPlayerRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WavPlayerRefuses, OpenFailsWithAReasonAndLeavesNoDeviceOpen)
{
    QTemporaryDir dir;
    WavPlayer player;
    player.setFileName(GetParam().make(dir));
    const QString reason = player.open();
    EXPECT_TRUE(reason.contains(QLatin1String(GetParam().reasonPart), Qt::CaseInsensitive))
        << reason.toStdString();
    // After a refusal the player must be back in NotOpen, and stop() must report that nothing is
    // open.
    EXPECT_EQ(player.mode(), WavPlayer::Mode::NotOpen);
    EXPECT_EQ(player.stop(), WavPlayer::notOpenText());
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavPlayerRefuses,
    ::testing::Values(RefusedCase{"EmptyName", [](const QTemporaryDir &) { return QString(); },
                                  "no file name"},
                      RefusedCase{"Missing", [](const QTemporaryDir &d) { return d.filePath("none.wav"); },
                                  "does not exist"},
                      RefusedCase{"Directory", [](const QTemporaryDir &d) { return d.path(); }, "directory"},
                      RefusedCase{"Text",
                                  [](const QTemporaryDir &d) {
                                      // Text under a .wav name, so the refusal has to come from
                                      // the content, not the file name.
                                      const QString path = d.filePath("notes.wav");
                                      WriteBytes(path, "just some words, not a sound file at all\n");
                                      return path;
                                  },
                                  "format"},
                      RefusedCase{"TruncatedHeader",
                                  [](const QTemporaryDir &d) {
                                      // Only the first 30 bytes of a valid WAV survive, fewer than
                                      // a RIFF header plus a complete fmt chunk needs, so the file
                                      // ends inside its header.
                                      const QString whole = d.filePath("whole.wav");
                                      WriteWavSeconds(whole, 0.2);
                                      QFile file(whole);
                                      file.open(QIODevice::ReadOnly);
                                      const QString path = d.filePath("cut.wav");
                                      WriteBytes(path, file.read(30));
                                      return path;
                                  },
                                  ""},
                      RefusedCase{"Mp3",
                                  [](const QTemporaryDir &d) {
                                      // An MP3 under a .wav name. Whatever reason the player gives
                                      // is accepted.
                                      const QString path = d.filePath("song.wav");
                                      WriteMp3(path, 0.3);
                                      return path;
                                  },
                                  ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A named pipe (or a link to one) is refused at once: the open never waits
// for a writer, so the window that asked never freezes. A link to a WAV file
// is a WAV file.
TEST(WavPlayerNamedPipe, IsRefusedAtOnceAlsoThroughALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe.wav");
    const NamedPipe pipe(path);
    ASSERT_TRUE(pipe.made());
    ASSERT_TRUE(QFile::link(path, dir.filePath("link.wav")));
    // Both the pipe and a symlink to it must be refused with the exact text and leave the player
    // unopened.
    for (const QString &name : {path, dir.filePath("link.wav")}) {
        WavPlayer player;
        player.setFileName(name);
        EXPECT_EQ(player.open(), QStringLiteral("it is a named pipe, not a regular file"));
        EXPECT_EQ(player.mode(), WavPlayer::Mode::NotOpen);
    }
    EXPECT_FALSE(pipe.rescued()) << "the player opened the pipe and waited for a writer";

    // WavStream, not WavPlayer, opens through the link, so this part needs no sound device. A
    // positive frame count shows the link was followed to the tone.
    WriteWavSeconds(dir.filePath("tone.wav"), 0.2);
    ASSERT_TRUE(QFile::link(dir.filePath("tone.wav"), dir.filePath("tone link.wav")));
    WavStream stream;
    EXPECT_EQ(stream.openFile(dir.filePath("tone link.wav")), QString());
    EXPECT_GT(stream.frames(), 0);
}

// Only channels, rate and sample format are set. The sample format defaults to 16-bit integers.
QAudioFormat Format(int channels, int rate, QAudioFormat::SampleFormat sample = QAudioFormat::Int16)
{
    QAudioFormat format;
    format.setChannelCount(channels);
    format.setSampleRate(rate);
    format.setSampleFormat(sample);
    return format;
}

std::vector<qint16> Int16s(const QByteArray &bytes)
{
    // Bytes are read back as native-endian 16-bit samples. An odd last byte is dropped by the
    // halving.
    std::vector<qint16> out(size_t(bytes.size()) / 2);
    std::memcpy(out.data(), bytes.constData(), out.size() * 2);
    return out;
}

TEST(PcmConverter, MapsChannelsAndClipsWithoutChangingTheRate)
{
    const float mono[] = {0.5f, -0.25f, 2.0f};
    QByteArray spread;
    // Mono is copied to both channels, and samples scale by 32767 with rounding: 0.5 gives 16384,
    // -0.25 gives -8192, and 2.0 is clipped to 32767.
    PcmConverter(1, 8000, Format(2, 8000)).convert(mono, 3, spread);
    EXPECT_EQ(Int16s(spread), std::vector<qint16>({16384, 16384, -8192, -8192, 32767, 32767}));

    const float stereo[] = {0.5f, 0.0f, -1.0f, -0.5f};
    QByteArray folded;
    // Stereo to mono averages the pair: (-1.0 + -0.5) / 2 = -0.75, and times 32767 that is
    // -24575.25, rounded to -24575.
    PcmConverter(2, 8000, Format(1, 8000)).convert(stereo, 2, folded);
    EXPECT_EQ(Int16s(folded), std::vector<qint16>({8192, -24575}));

    const float six[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    QByteArray front;
    // Of six channels only the first two reach a stereo device: 0.1 and 0.2 give 3277 and 6553.
    PcmConverter(6, 8000, Format(2, 8000)).convert(six, 1, front);
    EXPECT_EQ(Int16s(front), std::vector<qint16>({3277, 6553}));
}

TEST(PcmConverter, ChangesTheRateByInterpolationAcrossPieces)
{
    // A ramp at 1 kHz made 2 kHz in pieces of three frames: every second
    // output sample lies halfway between two inputs, also across pieces.
    std::vector<float> ramp;
    for (int i = 0; i < 12; ++i)
        ramp.push_back(float(i) / 16.0f);
    // Doubling the rate puts output i at input i / 2, so its value is i / 32 of full scale. Output
    // 5 lies between inputs 2 and 3, which arrive in different pieces, so the converter must keep
    // the last frame of a piece.
    PcmConverter converter(1, 1000, Format(1, 2000));
    QByteArray bytes;
    for (int at = 0; at < 12; at += 3)
        converter.convert(ramp.data() + at, 3, bytes);
    const std::vector<qint16> out = Int16s(bytes);
    // Twelve inputs at double rate: the check asks for at least 22 outputs, not exactly 24.
    ASSERT_GE(out.size(), 22u);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], 32767.0 * double(i) / 32.0, 1.0) << "sample " << i;

    // After a reset the next piece starts afresh.
    converter.reset();
    QByteArray again;
    converter.convert(ramp.data(), 3, again);
    // The ramp starts at 0.0, so a first output of 0 shows that nothing from before the reset was
    // mixed in.
    EXPECT_EQ(Int16s(again).front(), 0);
}

TEST(WavStream, StreamsTheWholeFileInTheDeviceFormatAndRewinds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("song.wav");
    // 24-bit stereo goes in and 32-bit float stereo comes out at the same rate: 10000 frames × 2
    // channels × 4 bytes = 80000 bytes.
    ASSERT_TRUE(WriteWav(path, 10000, {2, 44100, WavSample::Pcm24}));
    WavStream stream;
    ASSERT_EQ(stream.openFile(path), QString());
    EXPECT_EQ(stream.channels(), 2);
    EXPECT_EQ(stream.frames(), 10000);
    stream.setOutputFormat(Format(2, 44100, QAudioFormat::Float));
    qint64 total = 0;
    // 3000 bytes hold 375 whole float stereo frames of 8 bytes each.
    char chunk[3000];
    while (!stream.atEnd()) {
        const qint64 got = stream.read(chunk, sizeof chunk);
        ASSERT_GE(got, 0);
        total += got;
    }
    EXPECT_EQ(total, 10000 * 2 * 4);
    // progress() counts the frames delivered, 10000 at the end.
    EXPECT_EQ(stream.progress()->load(), 10000);
    stream.rewind();
    EXPECT_FALSE(stream.atEnd());
    // After rewind, the first 8-byte frame can be read again.
    EXPECT_EQ(stream.read(chunk, 8), 8);
}

} // namespace
