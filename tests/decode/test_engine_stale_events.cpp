// What the engine said about an input that has been replaced since is never
// delivered: the end of a finished play must not end the decode that follows.
#include "AudioFixtures.h"
#include "EngineFixtures.h"
#include "Mp3Fixtures.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "files/core/PartialName.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineStaleEvents, TheEndOfAReplacedInputIsNotDelivered)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.mp3"));
    const QString second = dir.filePath(QStringLiteral("second.mp3"));
    ASSERT_TRUE(fixtures::WriteMp3(first, 0.3));
    ASSERT_TRUE(fixtures::WriteMp3(second, 0.3));
    QString reason;
    const auto engine = DecodeEngine::create(&reason);
    ASSERT_TRUE(engine) << reason.toStdString();
    fixtures::EngineRecorder recorder(*engine);

    // The first input is decoded to its end while the owner delivers nothing:
    // its end of input waits in the channel.
    const QString out = dir.filePath(QStringLiteral("first.wav"));
    engine->inputOpen(first);
    engine->outputOpen(QStringLiteral("raw:") + out);
    engine->play();
    qint64 expected = 0;
    {
        const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(first);
        expected = audio.frames * audio.channels * 2;
    }
    // Until the output is closed the samples grow under its partial name.
    const QString growing = PartialNameFor(out);
    for (int i = 0; i < 1000 && QFileInfo(growing).size() < expected; ++i)
        QThread::msleep(10);
    ASSERT_EQ(QFileInfo(growing).size(), expected);
    QThread::msleep(100);

    // A new input replaces it before anything was delivered.
    engine->inputOpen(second);
    recorder.Settle();
    EXPECT_FALSE(recorder.states().contains(DecodeEngine::StateEndOfInput))
        << "states delivered: " << recorder.states().size();
    engine->outputClose();
}

} // namespace
