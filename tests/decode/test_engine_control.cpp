// Pause, Stop and the end of the engine in the middle of a file, and the
// decoding thread's priority. A named pipe feeds the input where a test must
// know how far the decode can have come.
#include "AudioFixtures.h"
#include "EngineFixtures.h"
#include "Mp3Fixtures.h"
#include "QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <linux/capability.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace fixtures;

class EngineControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString source = dir.filePath("song.mp3");
        bytes = EncodeMp3(20.0);
        ASSERT_FALSE(bytes.isEmpty());
        ASSERT_TRUE(WriteBytes(source, bytes));
        ASSERT_TRUE(ReferenceDecode(source, dir.filePath("reference.wav")));
        reference = ReadWav(dir.filePath("reference.wav"));
        ASSERT_TRUE(reference.ok);
    }

    std::unique_ptr<DecodeEngine> MakeEngine()
    {
        QString reason;
        auto engine = DecodeEngine::create(&reason);
        EXPECT_TRUE(engine) << reason.toStdString();
        return engine;
    }

    // Thirty copies of the song: ten minutes of sound, long enough that a
    // decode is still running when the test acts on its first progress.
    QString LongSource()
    {
        const QString path = dir.filePath("long.mp3");
        EXPECT_TRUE(WriteRepeatedMp3(path, dir.filePath("song.mp3"), 30));
        return path;
    }
    WavContent LongReference(const QString &input)
    {
        EXPECT_TRUE(ReferenceDecode(input, dir.filePath("long reference.wav")));
        return ReadWav(dir.filePath("long reference.wav"));
    }
    // The decode has written samples: a position beyond the start came.
    static bool WaitUnderWay(EngineRecorder &recorder)
    {
        return recorder.WaitFor([&] {
            const QList<EngineEvent> positions = recorder.positions();
            return !positions.isEmpty() && positions.last().offset > 0;
        });
    }

    // The decoded file is a valid 16-bit WAV file holding the start of the
    // reference decode, shorter than the whole.
    void ExpectValidShorterWav(const QString &path, const WavContent &whole)
    {
        const WavContent partial = ReadWav(path);
        ASSERT_TRUE(partial.ok);
        EXPECT_EQ(partial.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(partial.channels, whole.channels);
        EXPECT_EQ(partial.sampleRate, whole.sampleRate);
        EXPECT_GT(partial.frames(), 0);
        EXPECT_LT(partial.frames(), whole.frames());
        // The header tells the real length: the file holds exactly that much.
        EXPECT_EQ(QFile(path).size(), 44 + partial.frames() * partial.channels * 2);
        ASSERT_LE(partial.samples.size(), whole.samples.size());
        EXPECT_TRUE(std::equal(partial.samples.begin(), partial.samples.end(), whole.samples.begin()));
    }

    QTemporaryDir dir;
    QByteArray bytes;
    WavContent reference;
};

TEST_F(EngineControl, StopMidFileLeavesAValidShorterWav)
{
    const QString input = LongSource();
    auto engine = MakeEngine();
    EngineRecorder recorder(*engine);
    const QString wav = dir.filePath("partial.wav");
    engine->inputOpen(input);
    engine->outputOpen("wav:" + wav);
    engine->play();
    // Under way: the rest of a long input cannot end it before the Stop is seen.
    ASSERT_TRUE(WaitUnderWay(recorder));
    engine->stop();
    engine->inputClose();
    engine->outputClose();
    recorder.Settle();
    EXPECT_TRUE(recorder.errors().isEmpty());
    EXPECT_EQ(recorder.states(), QList<int>({1, 0}));
    ExpectValidShorterWav(wav, LongReference(input));
}

TEST_F(EngineControl, PauseHoldsTheDecodeAndPlayCarriesOnWhereItStopped)
{
    const QString input = LongSource();
    auto engine = MakeEngine();
    EngineRecorder recorder(*engine);
    const QString wav = dir.filePath("paused.wav");
    engine->inputOpen(input);
    engine->outputOpen("wav:" + wav);
    engine->play();
    ASSERT_TRUE(WaitUnderWay(recorder));
    engine->pause();
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.states().contains(2); }));
    engine->play();
    ASSERT_TRUE(recorder.WaitForEnd());
    engine->inputClose();
    engine->outputClose();
    recorder.Settle();
    EXPECT_TRUE(recorder.errors().isEmpty());
    EXPECT_EQ(recorder.states(), QList<int>({1, 2, 1, 3, 0}));
    const WavContent whole = ReadWav(wav);
    EXPECT_TRUE(whole.samples == LongReference(input).samples);
}

TEST_F(EngineControl, EngineDestroyedMidFileClosesAValidWav)
{
    const QString input = LongSource();
    const QString wav = dir.filePath("cut.wav");
    {
        auto engine = MakeEngine();
        auto recorder = std::make_unique<EngineRecorder>(*engine);
        engine->inputOpen(input);
        engine->outputOpen("wav:" + wav);
        engine->play();
        ASSERT_TRUE(WaitUnderWay(*recorder));
        recorder.reset();
        engine.reset(); // mid-file
    }
    ExpectValidShorterWav(wav, LongReference(input));
}

TEST_F(EngineControl, PlayAfterTheEndStartsTheInputAgainFromItsBeginning)
{
    auto engine = MakeEngine();
    EngineRecorder recorder(*engine);
    const QString wav = dir.filePath("again.wav");
    engine->inputOpen(dir.filePath("song.mp3"));
    engine->outputOpen("wav:" + wav);
    engine->play();
    ASSERT_TRUE(recorder.WaitForEnd());
    engine->outputOpen("wav:" + wav); // a fresh file for the second play
    engine->play();
    recorder.events.clear();
    ASSERT_TRUE(recorder.WaitForEnd());
    engine->inputClose();
    engine->outputClose();
    EXPECT_TRUE(ReadWav(wav).samples == reference.samples);
}

// Takes CAP_SYS_NICE out of the calling thread's effective capabilities for
// its lifetime, so that the scheduling rules of a plain user bind as root.
// Threads created meanwhile inherit the reduced set.
class WithoutNiceCapability {
public:
    WithoutNiceCapability()
    {
        ::getrlimit(RLIMIT_NICE, &savedLimit_);
        rlimit none = savedLimit_;
        none.rlim_cur = 0;
        limited_ = ::setrlimit(RLIMIT_NICE, &none) == 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutNiceCapability()
    {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
        if (limited_)
            ::setrlimit(RLIMIT_NICE, &savedLimit_);
    }
    WithoutNiceCapability(const WithoutNiceCapability &) = delete;
    WithoutNiceCapability &operator=(const WithoutNiceCapability &) = delete;
    bool active() const { return active_ && limited_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    rlimit savedLimit_{};
    bool active_ = false;
    bool limited_ = false;
};

int NiceOfThread(int tid)
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, id_t(tid));
}

int OwnNice()
{
    return NiceOfThread(int(::syscall(SYS_gettid)));
}

// A nice value as the system takes it: -20 to 19, whatever the caller runs at.
int Bounded(int nice)
{
    return std::clamp(nice, -20, 19);
}

TEST_F(EngineControl, PrioritiesMapOntoTheDecodingThreadsNiceValue)
{
    auto engine = MakeEngine();
    const int normal = OwnNice();
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    ASSERT_EQ(::syscall(SYS_capget, &header, caps), 0);
    const bool privileged = (caps[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32))) != 0;
    const int expected[5] = {Bounded(normal + 10), Bounded(normal + 5), normal, Bounded(normal - 5),
                             Bounded(normal - 10)};
    for (int priority : {0, 1, 2, 3, 4, 2, 0, 2}) {
        engine->priority(priority);
        const int want = (priority > 2 && !privileged) ? normal : expected[priority];
        EXPECT_EQ(NiceOfThread(engine->decodingThreadId()), want) << "priority " << priority;
    }
}

TEST_F(EngineControl, WithoutThePrivilegeRefusedPrioritiesRunAtNormal)
{
    const int normal = OwnNice();
    std::unique_ptr<DecodeEngine> engine;
    {
        const WithoutNiceCapability plainUser;
        ASSERT_TRUE(plainUser.active());
        engine = MakeEngine();
        EngineRecorder recorder(*engine);
        engine->priority(4); // refused: normal
        EXPECT_EQ(NiceOfThread(engine->decodingThreadId()), normal);
        engine->priority(0);
        EXPECT_EQ(NiceOfThread(engine->decodingThreadId()), Bounded(normal + 10));
        // Back to normal needs the privilege: a fresh thread takes over.
        engine->inputOpen(dir.filePath("song.mp3"));
        engine->outputOpen("wav:" + dir.filePath("after.wav"));
        engine->priority(2);
        EXPECT_EQ(NiceOfThread(engine->decodingThreadId()), normal);
        engine->play();
        ASSERT_TRUE(recorder.WaitForEnd());
        engine->inputClose();
        engine->outputClose();
        EXPECT_TRUE(recorder.errors().isEmpty());
    }
    EXPECT_TRUE(ReadWav(dir.filePath("after.wav")).samples == reference.samples);
}

} // namespace
