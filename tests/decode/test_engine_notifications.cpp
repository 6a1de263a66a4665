// The engine's notifications: on the owner's thread, in order, one at a time
// also while a handler runs a nested event loop; positions that run from 0 to
// the range, never faster than about 50 a second, scaled for huge files.
#include "AudioFixtures.h"
#include "EngineFixtures.h"
#include "Mp3Fixtures.h"
#include "QtPrinting.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

class EngineNotifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString reason;
        engine = DecodeEngine::create(&reason);
        ASSERT_TRUE(engine) << reason.toStdString();
        recorder = std::make_unique<EngineRecorder>(*engine);
    }

    QTemporaryDir dir;
    std::unique_ptr<DecodeEngine> engine;
    std::unique_ptr<EngineRecorder> recorder;
};

TEST_F(EngineNotifications, PositionsRunInOrderUpToTheRangeAndTheEndComesLast)
{
    const QString input = dir.filePath("long.mp3");
    ASSERT_TRUE(WriteMp3(input, 30.0, {3, 2, 44100, 128, true}));
    // The first position handler runs a nested event loop, as a modal box would.
    bool nested = false;
    recorder->onEvent = [&nested](const EngineEvent &event) {
        if (event.kind != EngineEvent::Position || nested)
            return;
        nested = true;
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    };
    QElapsedTimer clock;
    clock.start();
    DecodeLikeTheWindow(*engine, input, "wav:" + dir.filePath("long.wav"), *recorder);
    const double seconds = double(clock.elapsed()) / 1000.0;

    EXPECT_EQ(recorder->reentered, 0);
    EXPECT_EQ(recorder->offThread, 0);
    EXPECT_TRUE(recorder->errors().isEmpty());
    EXPECT_EQ(recorder->states(), QList<int>({1, 3, 0})); // the 0 is the window's InputClose

    const quint32 size = quint32(QFileInfo(input).size());
    const QList<EngineEvent> positions = recorder->positions();
    ASSERT_GE(positions.size(), 2);
    quint32 last = 0;
    for (const EngineEvent &position : positions) {
        EXPECT_EQ(position.range, size);
        EXPECT_GE(position.offset, last);
        EXPECT_LE(position.offset, position.range);
        last = position.offset;
    }
    EXPECT_EQ(positions.last().offset, size);
    // Every position comes after the play started and before its end.
    qsizetype started = -1, ended = -1, firstPosition = -1, lastPosition = -1;
    for (qsizetype i = 0; i < recorder->events.size(); ++i) {
        const EngineEvent &event = recorder->events.at(i);
        if (event.kind == EngineEvent::State && event.state == 1 && started < 0)
            started = i;
        if (event.kind == EngineEvent::State && event.state == 3)
            ended = i;
        if (event.kind == EngineEvent::Position) {
            if (firstPosition < 0)
                firstPosition = i;
            lastPosition = i;
        }
    }
    EXPECT_LT(started, firstPosition);
    EXPECT_LT(lastPosition, ended);
    // At most one every 20 ms, plus the first, the first past 0 and the final one.
    EXPECT_LE(positions.size(), int(seconds * 50.0) + 3);
}

TEST_F(EngineNotifications, PositionsOfAFileOverFourGiBFitThirtyTwoBits)
{
    // A sparse file: a short MP3 and then zeros up to 5 GiB, where decoding
    // ends as the mpg123 program's does.
    const QString input = dir.filePath("huge.mp3");
    ASSERT_TRUE(WriteMp3(input, 2.0));
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 12345;
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    if (!file.resize(size))
        GTEST_FAIL() << "no room for a sparse file of 5 GiB in " << dir.path().toStdString();
    file.close();
    DecodeLikeTheWindow(*engine, input, "wav:" + dir.filePath("huge.wav"), *recorder);
    ASSERT_TRUE(recorder->errors().isEmpty()) << recorder->errors().first().reason.toStdString();
    ASSERT_TRUE(recorder->states().contains(3));
    const QList<EngineEvent> positions = recorder->positions();
    ASSERT_FALSE(positions.isEmpty());
    for (const EngineEvent &position : positions) {
        EXPECT_EQ(position.range, quint32(size >> 1));
        EXPECT_LE(position.offset, position.range);
    }
    EXPECT_EQ(positions.last().offset, positions.last().range);
}

} // namespace
