// Without a sound server the WAV player's open fails with a reason that says
// so, leaves no device open, and returns at once.
#include "AudioFixtures.h"
#include "PulseFixtures.h"
#include "QtPrinting.h"

#include "decode/sound/WavPlayer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

TEST(WavPlayerNoSoundServer, OpenFailsWithNoDeviceAndPauseAndStopReportNothingOpen)
{
    UseNoSoundServer();
    QTemporaryDir dir;
    const QString song = dir.filePath("song.wav");
    ASSERT_TRUE(WriteWavSeconds(song, 0.5));
    WavPlayer player;
    player.setFileName(song);
    EXPECT_EQ(player.open(), QStringLiteral("no audio output device is available"));
    EXPECT_EQ(player.mode(), WavPlayer::Mode::NotOpen);
    EXPECT_EQ(player.play(), WavPlayer::notOpenText());
    EXPECT_EQ(player.pause(), WavPlayer::notOpenText());
    EXPECT_EQ(player.stop(), WavPlayer::notOpenText());
    player.close();
    // A file that is no WAV file is told as such before the device is looked for.
    player.setFileName(dir.filePath("missing.wav"));
    EXPECT_EQ(player.open(), QStringLiteral("the file does not exist"));
}

} // namespace
