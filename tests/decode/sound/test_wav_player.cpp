// The WAV player on a real PulseAudio server: a private daemon with a null
// sink whose monitor shows what really came out.
#include "AudioFixtures.h"
#include "PulseFixtures.h"
#include "QtPrinting.h"

#include "decode/sound/WavPlayer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

// Fixture for the WavPlayer tests. SetUp requires the shared private PulseAudio daemon, and each
// test gets a temporary directory for its WAV files.
class WavPlayerSound : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pulse.started()) << "pulseaudio did not start"; }

    // Writes `seconds` of sound in `format`, or in the default WavFormat when none is given. The
    // path is returned even if the write failed, which EXPECT records.
    QString Wav(const QString &name, double seconds, const WavFormat &format = {})
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteWavSeconds(path, seconds, format));
        return path;
    }
    // Waits (up to a generous limit against hangs) until the player has
    // handed out some frames.
    bool WaitForFrames(const WavPlayer &player, qint64 atLeast = 1)
    {
        // qWaitFor keeps the event loop running while it polls. It gives up after 20000 ms and
        // returns false, so callers ASSERT on it instead of hanging.
        return QTest::qWaitFor([&] { return player.framesPlayed() >= atLeast; }, 20000);
    }
    // The frames handed out stay where they are while a little time passes.
    static bool Holds(WavPlayer &player)
    {
        // settle comes first so that frames already on their way are counted. After that the count
        // must not move during the 400 ms wait.
        player.settle();
        const qint64 before = player.framesPlayed();
        QTest::qWait(400);
        return player.framesPlayed() == before;
    }

    PrivatePulse &pulse = PrivatePulse::Shared();
    QTemporaryDir dir;
};

// A named format for the parameterised test. Its name becomes the test's suffix through the lambda
// in the instantiation and PrintTo.
struct FormatCase {
    const char *name;
    WavFormat format;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.name;
}

class WavPlayerFormats : public WavPlayerSound, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(WavPlayerFormats, PlaysTheWholeFileAudiblyAndStopsAtItsEnd)
{
    const WavFormat format = GetParam().format;
    const QString song = Wav("song.wav", 0.6, format);
    WavPlayer player;
    QSignalSpy ended(&player, &WavPlayer::ended);
    QSignalSpy failed(&player, &WavPlayer::failed);
    // Recording starts before open so the start of the tone is captured.
    MonitorRecording heard(pulse.path("heard.raw"));
    ASSERT_TRUE(heard.started());
    player.setFileName(song);
    ASSERT_EQ(player.open(), QString());
    // open alone leaves the mode Open; only play moves it to Playing.
    EXPECT_EQ(player.mode(), WavPlayer::Mode::Open);
    ASSERT_EQ(player.play(), QString());
    EXPECT_EQ(player.mode(), WavPlayer::Mode::Playing);
    // Spins the event loop until ended is emitted or 20 s pass.
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(player.mode(), WavPlayer::Mode::Stopped);
    // The frames played equal the file's length in frames. For example, 0.6 s at 8000 Hz is 4800
    // and at 44100 Hz is 26460. llround keeps a product such as 0.6 × 44100 from truncating one
    // frame short.
    EXPECT_EQ(player.framesPlayed(), qint64(std::llround(0.6 * format.sampleRate)));
    QTest::qWait(200);             // the sink's last samples reach the monitor
    EXPECT_GT(heard.Peak(), 3000); // the tone, not silence
    // The device stays open at the end: Pause leaves it alone, Stop and Close work.
    EXPECT_EQ(player.pause(), QString());
    EXPECT_EQ(player.mode(), WavPlayer::Mode::Stopped);
    EXPECT_EQ(player.stop(), QString());
    player.close();
    EXPECT_EQ(player.mode(), WavPlayer::Mode::NotOpen);
}

// Covers 8-, 16- and 24-bit integer samples and 32-bit float, mono to six channels, and 8 kHz to
// 96 kHz.
INSTANTIATE_TEST_SUITE_P(AnyWav, WavPlayerFormats,
                         ::testing::Values(FormatCase{"Pcm8Mono8k", {1, 8000, WavSample::Pcm8}},
                                           FormatCase{"Pcm16Stereo44k", {2, 44100, WavSample::Pcm16}},
                                           FormatCase{"Pcm24Stereo48k", {2, 48000, WavSample::Pcm24}},
                                           FormatCase{"FloatMono22k", {1, 22050, WavSample::Float32}},
                                           FormatCase{"Pcm16SixChannels96k", {6, 96000, WavSample::Pcm16}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WavPlayerSound, PauseHoldsThePositionAndASecondPauseResumesFromThere)
{
    const QString song = Wav("song.wav", 2.0);
    WavPlayer player;
    QSignalSpy ended(&player, &WavPlayer::ended);
    player.setFileName(song);
    ASSERT_EQ(player.open(), QString());
    ASSERT_EQ(player.play(), QString());
    ASSERT_TRUE(WaitForFrames(player));
    ASSERT_EQ(player.pause(), QString());
    EXPECT_EQ(player.mode(), WavPlayer::Mode::Paused);
    EXPECT_TRUE(Holds(player));
    const qint64 pausedAt = player.framesPlayed();
    // 88200 frames is the whole 2 s file at 44100 Hz, so the pause came before the end.
    EXPECT_LT(pausedAt, 88200);

    // A second pause on a paused player returns it to Playing.
    ASSERT_EQ(player.pause(), QString());
    EXPECT_EQ(player.mode(), WavPlayer::Mode::Playing);
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(player.framesPlayed(), 88200); // on from where it was, to the end
}

TEST_F(WavPlayerSound, StopEndsThePlayAndAClosedPlayerRefusesPauseAndStop)
{
    const QString song = Wav("long.wav", 20.0);
    WavPlayer player;
    QSignalSpy ended(&player, &WavPlayer::ended);
    player.setFileName(song);
    ASSERT_EQ(player.open(), QString());
    ASSERT_EQ(player.play(), QString());
    ASSERT_TRUE(WaitForFrames(player));
    ASSERT_EQ(player.stop(), QString());
    EXPECT_EQ(player.mode(), WavPlayer::Mode::Stopped);
    // After stop the frame count holds, and no ended signal is emitted.
    EXPECT_TRUE(Holds(player));
    EXPECT_TRUE(ended.isEmpty());

    player.close();
    EXPECT_EQ(player.mode(), WavPlayer::Mode::NotOpen);
    // On a closed player, pause, stop and play each return notOpenText instead of acting.
    EXPECT_EQ(player.pause(), WavPlayer::notOpenText());
    EXPECT_EQ(player.stop(), WavPlayer::notOpenText());
    EXPECT_EQ(player.play(), WavPlayer::notOpenText());
    player.close(); // nothing open: nothing happens
    EXPECT_EQ(player.mode(), WavPlayer::Mode::NotOpen);
}

TEST_F(WavPlayerSound, OpeningAnotherFileStopsTheRunningPlayAndPlaysTheNewOneFromItsStart)
{
    const QString first = Wav("first.wav", 20.0);
    // 0.5 s at 22050 Hz is 11025 frames, the count expected at this file's end.
    const QString second = Wav("second.wav", 0.5, {1, 22050, WavSample::Pcm16});
    WavPlayer player;
    QSignalSpy ended(&player, &WavPlayer::ended);
    player.setFileName(first);
    ASSERT_EQ(player.open(), QString());
    ASSERT_EQ(player.play(), QString());
    // 4410 frames is 0.1 s at the first file's 44100 Hz, so that play is well under way.
    ASSERT_TRUE(WaitForFrames(player, 4410));

    player.setFileName(second);
    ASSERT_EQ(player.open(), QString());
    // Opening the new file resets the count to 0 before any play.
    EXPECT_EQ(player.framesPlayed(), 0);
    ASSERT_EQ(player.play(), QString());
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(player.framesPlayed(), 11025);
    // A Play at the end starts the file again from its first sample.
    ASSERT_EQ(player.play(), QString());
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(ended.size(), 2);
    // The second play counts from the file's start again, so the total is 11025, not 22050.
    EXPECT_EQ(player.framesPlayed(), 11025);
}

TEST_F(WavPlayerSound, AFailedOpenClosesTheRunningPlayAndLeavesNoDeviceOpen)
{
    const QString song = Wav("long.wav", 20.0);
    const QString broken = dir.filePath("broken.wav");
    // 16 bytes: a RIFF header and "WAVE", then only the id of a "fmt " chunk with no chunk body.
    ASSERT_TRUE(WriteBytes(broken, QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)));
    WavPlayer player;
    player.setFileName(song);
    ASSERT_EQ(player.open(), QString());
    ASSERT_EQ(player.play(), QString());
    ASSERT_TRUE(WaitForFrames(player));

    player.setFileName(broken);
    // The failed open returns a reason and also closes the running play: the mode is NotOpen and
    // the count is 0.
    EXPECT_NE(player.open(), QString());
    EXPECT_EQ(player.mode(), WavPlayer::Mode::NotOpen);
    EXPECT_EQ(player.framesPlayed(), 0);
    EXPECT_EQ(player.stop(), WavPlayer::notOpenText());
}

TEST_F(WavPlayerSound, DestroyingAPlayingPlayerEndsItsSinkAndThread)
{
    const QString song = Wav("long.wav", 20.0);
    auto player = std::make_unique<WavPlayer>();
    player->setFileName(song);
    ASSERT_EQ(player->open(), QString());
    ASSERT_EQ(player->play(), QString());
    ASSERT_TRUE(WaitForFrames(*player));
    // The test passes if destroying a playing player returns without hanging or crashing.
    player.reset(); // returns once the sink is gone; the application object outlives it cleanly
    SUCCEED();
}

} // namespace
