// Without a sound server a preview fails quietly: at most one error that
// names the sound output, the play ends, nothing crashes, and the engine
// still decodes into files.
#include "EngineFixtures.h"
#include "Mp3Fixtures.h"
#include "PulseFixtures.h"
#include "QtPrinting.h"

#include "decode/sound/SinkOutputs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

TEST(NoSoundServer, PlayFailsQuietlyAndFileDecodesStillWork)
{
    // Before anything in this process reaches for sound.
    UseNoSoundServer();
    QTemporaryDir dir;
    const QString input = dir.filePath("song.mp3");
    ASSERT_TRUE(WriteMp3(input, 2.0));
    QString reason;
    auto engine = DecodeEngine::create(&reason, MakeSinkOutputs());
    ASSERT_TRUE(engine) << reason.toStdString();
    EngineRecorder recorder(*engine);
    engine->inputOpen(input);
    engine->play();
    ASSERT_TRUE(
        recorder.WaitFor([&] { return recorder.states().contains(0) || recorder.states().contains(3); }));
    recorder.Settle();
    EXPECT_LE(recorder.errors().size(), 1);
    for (const EngineEvent &error : recorder.errors())
        EXPECT_EQ(error.failure, DecodeEngine::Failure::Sound);
    EXPECT_EQ(recorder.states(), QList<int>({1, 0}));
    EXPECT_FALSE(engine->soundActive());

    recorder.events.clear();
    DecodeLikeTheWindow(*engine, input, "wav:" + dir.filePath("out.wav"), recorder);
    EXPECT_TRUE(recorder.errors().isEmpty());
    EXPECT_TRUE(recorder.states().contains(3));
    EXPECT_TRUE(ReferenceDecode(input, dir.filePath("reference.wav")));
    EXPECT_TRUE(ReadWav(dir.filePath("out.wav")).samples == ReadWav(dir.filePath("reference.wav")).samples);
}

} // namespace
