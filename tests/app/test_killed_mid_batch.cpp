#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "KilledRunFixture.h"
#include "Mp3Fixtures.h"

#include "encode/core/EncoderTable.h"
#include "encode/core/OutputCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <random>
#include <sndfile.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The application's decode and encode steps run in a process of their own
// (tw_decode_encode_runner) that is killed with SIGKILL at a point drawn from
// a fixed seed: in the middle of a decode, of an encode, or between them.
// Whatever it left, no file under a final WAV or MP3 name is cut off, and the
// next run tidies up and makes every file whole.
struct KillCase {
    const char *name;
    int codec; // 0 Mf98Enc, 1 BladeEnc, 2 Plugger
    unsigned seed;
    bool killEncoderToo; // the encoder the runner started dies with it
};

void PrintTo(const KillCase &c, std::ostream *out)
{
    *out << c.name;
}

const QStringList kMp3Names = {QStringLiteral("one"), QStringLiteral("two")};

class KilledMidBatch : public KilledRunTest<KillCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StageRoot({"in", "wav", "mp3"}));
        for (const QString &name : kMp3Names) {
            const QString mp3 = root + QStringLiteral("in/") + name + QStringLiteral(".mp3");
            // A minute of sound made of copies of a piece without an Info
            // frame, so that every decoder counts the same samples.
            const QString piece = root + QStringLiteral("piece.mp3");
            QString error;
            ASSERT_TRUE(fixtures::WriteMp3(piece, 6.0, {3, 2, 44100, 128, false}, &error))
                << error.toStdString();
            ASSERT_TRUE(fixtures::WriteRepeatedMp3(mp3, piece, 10));
            QFile::remove(piece);
            sources << mp3;
        }
    }

    QStringList runnerArguments() const
    {
        return QStringList{root + QStringLiteral("start/"), root + QStringLiteral("wav/"),
                           root + QStringLiteral("mp3/"), QString::number(GetParam().codec)}
        + sources;
    }

    // Waits for every process left by the killed runner (an encoder runs on);
    // with killToo they are killed first, as by a power loss.
    static void ReapOrphans(bool killToo)
    {
        if (killToo) {
            for (const ChildProcess &child : ChildrenOf(::getpid()))
                ::kill(child.pid, SIGKILL);
        }
        ReapChildren();
    }

    // Every file under a final name is whole: a WAV file holds the whole
    // sound of its MP3 source, an MP3 file passes the output check against
    // its WAV source. Returns the hidden files found.
    QStringList ExpectOnlyWholeFiles()
    {
        const OutputExpectation expected =
            ExpectedOutput(EncoderTable().at(size_t(GetParam().codec)).kind, QStringLiteral("Joint Stereo"),
                           QStringLiteral("128 Kbit/s"), QStringLiteral("Layer III"));
        QStringList hidden;
        for (const char *sub : {"wav", "mp3"}) {
            QDirIterator it(root + QLatin1String(sub),
                            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                const QFileInfo file(it.next());
                if (file.fileName().startsWith(QLatin1Char('.'))) {
                    hidden << file.fileName();
                    continue;
                }
                const QString base = file.completeBaseName();
                if (file.suffix() == QLatin1String("wav")) {
                    const fixtures::DecodedAudio whole =
                        fixtures::DecodeMpeg(root + QStringLiteral("in/") + base + QStringLiteral(".mp3"));
                    SF_INFO info{};
                    SNDFILE *wav = sf_open(QFile::encodeName(file.filePath()).constData(), SFM_READ, &info);
                    EXPECT_TRUE(wav) << file.filePath().toStdString();
                    if (wav)
                        sf_close(wav);
                    EXPECT_EQ(info.frames, whole.frames) << file.filePath().toStdString();
                    EXPECT_EQ(file.size(), 44 + info.frames * info.channels * 2)
                        << file.filePath().toStdString();
                } else {
                    const OutputVerdict verdict = CheckEncodedOutput(
                        file.filePath(), root + QStringLiteral("wav/") + base + QStringLiteral(".wav"),
                        expected);
                    EXPECT_TRUE(verdict.passed)
                        << file.filePath().toStdString() << ": " << verdict.reason.toStdString();
                }
            }
        }
        return hidden;
    }

    QStringList sources;
};

TEST_P(KilledMidBatch, LeavesOnlyWholeFilesAndTheNextRunTidiesUp)
{
    std::mt19937 random(GetParam().seed);
    // Which step to fall into (0 the first decode, 1 the first encode, ...)
    // and how far into it.
    const int step = std::uniform_int_distribution<int>(0, 2 * kMp3Names.size() - 1)(random);
    // A decode takes a fraction of a second, an encode a few seconds.
    const int delayMs = std::uniform_int_distribution<int>(0, step % 2 == 0 ? 80 : 1500)(random);
    SCOPED_TRACE("killed " + std::to_string(delayMs) + " ms into step " + std::to_string(step));

    QProcess runner;
    runner.setProcessChannelMode(QProcess::MergedChannels);
    runner.start(QStringLiteral(TW_DECODE_ENCODE_RUNNER), runnerArguments());
    ASSERT_TRUE(runner.waitForStarted());
    QString printed;
    int steps = -1;
    while (steps < step) {
        if (!runner.canReadLine() && !runner.waitForReadyRead(60000))
            break;
        while (steps < step && runner.canReadLine()) {
            const QString line = QString::fromLocal8Bit(runner.readLine());
            printed += line;
            if (line.startsWith(QLatin1String("decode ")) || line.startsWith(QLatin1String("encode ")))
                ++steps;
        }
    }
    ASSERT_EQ(steps, step) << printed.toStdString();
    QThread::msleep(delayMs);
    // A runner that has ended has no id any more (and 0 would be our own group).
    if (const pid_t pid = pid_t(runner.processId()); pid > 0)
        ::kill(pid, SIGKILL);
    runner.waitForFinished(30000);
    ASSERT_EQ(runner.state(), QProcess::NotRunning);
    ReapOrphans(GetParam().killEncoderToo);

    const QStringList left = ExpectOnlyWholeFiles();
    RecordProperty("left_by_the_kill", left.join(QLatin1Char(' ')).toStdString());

    QProcess again;
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QStringLiteral(TW_DECODE_ENCODE_RUNNER), runnerArguments());
    ASSERT_TRUE(again.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(again.readAll());
    EXPECT_EQ(again.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.endsWith(QLatin1String("done\n"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("box "))) << output.toStdString();
    EXPECT_EQ(ExpectOnlyWholeFiles(), QStringList());
    for (const QString &name : kMp3Names) {
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("wav/") + name + QStringLiteral(".wav")));
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("mp3/") + name + QStringLiteral(".mp3")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledMidBatch,
    ::testing::Values(KillCase{"Mf98EncA", 0, 11, false}, KillCase{"Mf98EncB", 0, 12, true},
                      KillCase{"Mf98EncC", 0, 13, true}, KillCase{"BladeEncA", 1, 21, false},
                      KillCase{"BladeEncB", 1, 22, true}, KillCase{"BladeEncC", 1, 23, true},
                      KillCase{"PluggerA", 2, 31, false}, KillCase{"PluggerB", 2, 32, true},
                      KillCase{"PluggerC", 2, 33, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The encoder is ended when the application dies: a stand-in held on a named
// pipe is killed with it rather than left running.
TEST(KilledApplication, TakesItsEncoderAlong)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QTemporaryDir scratch;
    const QString root = scratch.path() + QLatin1Char('/');
    ASSERT_TRUE(fixtures::StageStandIns(root + QStringLiteral("start/")));
    QDir().mkpath(root + QStringLiteral("wav"));
    QDir().mkpath(root + QStringLiteral("mp3"));
    const QString source = root + QStringLiteral("song.mp3");
    ASSERT_TRUE(fixtures::WriteMp3(source, 1.0, {3, 2, 44100, 128, false}));
    const QString hold = root + QStringLiteral("hold");
    ASSERT_EQ(::mkfifo(QFile::encodeName(hold).constData(), 0600), 0);
    const QString program = root + QStringLiteral("start/encoder/plugger.exe");
    QFile::remove(program);
    ASSERT_TRUE(fixtures::WriteBytes(program, "#!/bin/sh\nexec cat '" + hold.toUtf8() + "'\n"));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

    QProcess runner;
    runner.setProcessChannelMode(QProcess::MergedChannels);
    runner.start(QStringLiteral(TW_DECODE_ENCODE_RUNNER),
                 {root + QStringLiteral("start/"), root + QStringLiteral("wav/"),
                  root + QStringLiteral("mp3/"), QStringLiteral("2"), source});
    ASSERT_TRUE(runner.waitForStarted());
    const pid_t runnerPid = pid_t(runner.processId());
    // The encoder: the runner's child that runs cat on the pipe.
    pid_t encoder = 0;
    for (int look = 0; look < 6000 && encoder == 0; ++look) {
        for (const ChildProcess &child : ChildrenOf(runnerPid)) {
            if (child.command == "cat")
                encoder = child.pid;
        }
        if (encoder == 0)
            QThread::msleep(10);
    }
    ASSERT_GT(encoder, 0) << runner.readAll().toStdString();
    ::kill(runnerPid, SIGKILL);
    runner.waitForFinished(30000);

    // The encoder, now ours to reap, ends by the signal of its parent's death;
    // one that runs on is ended here so that nothing is left behind.
    int status = 0;
    pid_t ended = 0;
    for (int look = 0; look < 2000 && ended == 0; ++look) {
        ended = ::waitpid(encoder, &status, WNOHANG);
        if (ended == 0)
            QThread::msleep(10);
    }
    if (ended == 0) {
        ::kill(encoder, SIGKILL);
        ::waitpid(encoder, &status, 0);
    }
    EXPECT_EQ(ended, encoder) << "the encoder ran on after the application was killed";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 0), 0);
}

} // namespace
