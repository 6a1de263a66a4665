// The engine's sound output on a real PulseAudio server: a private daemon
// with a null sink whose monitor shows what really came out.
#include "EngineFixtures.h"
#include "Mp3Fixtures.h"
#include "PulseFixtures.h"
#include "QtPrinting.h"

#include "decode/sound/SinkOutputs.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

// Fixture: each test gets a fresh engine wired to the sink outputs, an EngineRecorder that
// collects the engine's events, and a temporary directory for its songs. The PulseAudio daemon is
// shared by every test.
class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before any engine is made when the daemon is not up.
        ASSERT_TRUE(pulse.started()) << "pulseaudio did not start";
        QString reason;
        // When create fails it leaves its reason in `reason`, which the assertion below prints.
        engine = DecodeEngine::create(&reason, MakeSinkOutputs());
        ASSERT_TRUE(engine) << reason.toStdString();
        recorder = std::make_unique<EngineRecorder>(*engine);
    }
    void TearDown() override
    {
        // The recorder was built on *engine, so it is reset first and never outlives the engine.
        recorder.reset();
        engine.reset(); // its sink goes before the application object
    }

    // Writes an MP3 tone of the given length into the temporary directory. A failed write is only
    // recorded by EXPECT, so the path still comes back and the test fails later on.
    QString Song(const QString &name, double seconds)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteMp3(path, seconds));
        return path;
    }

    PrivatePulse &pulse = PrivatePulse::Shared();
    QTemporaryDir dir;
    std::unique_ptr<DecodeEngine> engine;
    std::unique_ptr<EngineRecorder> recorder;
};

TEST_F(SoundOutput, PlayWithoutAnOutputIsHeardAndEndsWithStateThree)
{
    const QString song = Song("song.mp3", 1.5);
    // The monitor recording starts before the play so that the whole tone lands in it.
    MonitorRecording heard(pulse.path("heard.raw"));
    ASSERT_TRUE(heard.started());
    engine->inputOpen(song);
    engine->play();
    ASSERT_TRUE(recorder->WaitForEnd());
    recorder->Settle();
    ASSERT_TRUE(recorder->errors().isEmpty()) << recorder->errors().first().reason.toStdString();
    // With no output named, the play goes to the sound: playing (1), then the end (3), with no
    // pause (2) or stop (0) between.
    EXPECT_EQ(recorder->states(), QList<int>({1, 3}));
    EXPECT_FALSE(engine->soundActive());
    // At the end the last position's offset equals its range, so the whole file was played.
    EXPECT_EQ(recorder->positions().last().offset, recorder->positions().last().range);
    engine->inputClose();
    EXPECT_GT(heard.Peak(), 3000); // the tone, not silence
}

TEST_F(SoundOutput, PauseHoldsThePlayAndPlayResumesIt)
{
    const QString song = Song("song.mp3", 3.0);
    engine->inputOpen(song);
    engine->play();
    ASSERT_TRUE(
        recorder->WaitFor([&] { return engine->soundActive() && recorder->positions().size() >= 2; }));
    engine->pause();
    ASSERT_TRUE(recorder->WaitFor([&] { return recorder->states().contains(2); }));
    // The offset at the pause is the floor that every later position is checked against.
    const quint32 pausedAt = recorder->positions().last().offset;
    // While paused, the sound output is still active.
    EXPECT_TRUE(engine->soundActive());
    engine->play();
    ASSERT_TRUE(recorder->WaitForEnd());
    recorder->Settle();
    EXPECT_TRUE(recorder->errors().isEmpty());
    EXPECT_EQ(recorder->states(), QList<int>({1, 2, 1, 3}));
    // The play carried on: no position after the pause went back.
    bool afterPause = false;
    // Walks the events in order. From the first pause state on, every position must be at or past
    // pausedAt.
    for (const EngineEvent &event : recorder->events) {
        if (event.kind == EngineEvent::State && event.state == 2)
            afterPause = true;
        if (afterPause && event.kind == EngineEvent::Position)
            EXPECT_GE(event.offset, pausedAt);
    }
}

TEST_F(SoundOutput, ADecodeTakesTheEngineOverFromAPreviewAndThePreviewComesBackAfter)
{
    const QString preview = Song("preview.mp3", 20.0);
    const QString source = Song("source.mp3", 2.0);
    engine->inputOpen(preview);
    engine->play();
    // The preview is already playing on the sound output when the decode begins.
    ASSERT_TRUE(recorder->WaitFor([&] { return engine->soundActive(); }));

    const QString wav = dir.filePath("decoded.wav");
    engine->inputOpen(source);
    // The check runs right after inputOpen with no wait, so the preview's stop is synchronous.
    EXPECT_FALSE(engine->soundActive()); // the preview stops at once
    // The "wav:" prefix names a file output, so this play writes the decoded file instead of
    // sound.
    engine->outputOpen("wav:" + wav);
    engine->play();
    // Earlier events are dropped so that WaitForEnd and the later checks see only what follows
    // this play.
    recorder->events.clear();
    ASSERT_TRUE(recorder->WaitForEnd());
    engine->inputClose();
    engine->outputClose();
    // An empty output name sends the next play back to the sound output.
    engine->setOutputName(QString());
    EXPECT_FALSE(engine->soundActive());
    ASSERT_TRUE(ReferenceDecode(source, dir.filePath("reference.wav")));
    const QByteArray decoded = FileBytes(wav);
    // The decoded file must match the reference decoder's WAV of the same source, sample for
    // sample.
    EXPECT_TRUE(ReadWav(wav).samples == ReadWav(dir.filePath("reference.wav")).samples);

    // After the decode a Play is heard again and leaves the file alone.
    MonitorRecording heard(pulse.path("heard.raw"));
    recorder->Settle();
    recorder->events.clear();
    engine->inputOpen(source);
    engine->play();
    ASSERT_TRUE(recorder->WaitForEnd());
    recorder->Settle();
    EXPECT_TRUE(recorder->errors().isEmpty());
    EXPECT_EQ(recorder->states(), QList<int>({1, 3}));
    EXPECT_GT(heard.Peak(), 3000);
    // The file's bytes are unchanged, so the play to the sound did not write to it.
    EXPECT_EQ(FileBytes(wav), decoded);
}

TEST_F(SoundOutput, StopEndsThePreviewAtOnce)
{
    const QString song = Song("song.mp3", 20.0);
    engine->inputOpen(song);
    engine->play();
    ASSERT_TRUE(recorder->WaitFor([&] { return engine->soundActive(); }));
    // soundActive is checked right after stop with no wait: the preview ends at once.
    engine->stop();
    EXPECT_FALSE(engine->soundActive());
    engine->inputClose();
    // Stop shows as state 0. State 3 must never appear, since the preview never reached its end.
    ASSERT_TRUE(recorder->WaitFor([&] { return recorder->states().contains(0); }));
    recorder->Settle();
    EXPECT_TRUE(recorder->errors().isEmpty());
    EXPECT_FALSE(recorder->states().contains(3));
}

TEST_F(SoundOutput, AfterAFailedOutputOnlyForgettingItsNameLetsPlayGoToTheSound)
{
    const QString song = Song("song.mp3", 1.0);
    engine->inputOpen(song);
    // The directory does not exist, so the output cannot be made. The play still ends, but it
    // never reaches the playing state.
    engine->outputOpen("wav:" + dir.filePath("no/such/dir/out.wav"));
    engine->play();
    ASSERT_TRUE(recorder->WaitForEnd());
    engine->outputClose();
    recorder->Settle();
    EXPECT_FALSE(engine->soundActive());
    EXPECT_FALSE(recorder->states().contains(1));
    // As the test's name holds, after outputClose it is this empty name that lets the next play go
    // to the sound.
    engine->setOutputName(QString());
    recorder->events.clear();
    MonitorRecording heard(pulse.path("heard.raw"));
    engine->play();
    ASSERT_TRUE(recorder->WaitForEnd());
    recorder->Settle();
    EXPECT_TRUE(recorder->errors().isEmpty());
    EXPECT_EQ(recorder->states(), QList<int>({1, 3}));
    EXPECT_GT(heard.Peak(), 3000);
}

} // namespace
