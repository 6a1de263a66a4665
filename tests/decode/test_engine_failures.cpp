// Every failure of a decode ends it with an error notification that names the
// side and the reason, and never with the end of input: sources that cannot
// be opened or hold no decodable MPEG audio, outputs that cannot be made or
// written, format names the engine does not know. Nothing crashes or hangs,
// and the engine deletes no file but its own part file.
#include "AudioFixtures.h"
#include "EngineFixtures.h"
#include "FileAccess.h"
#include "Mp3Fixtures.h"
#include "NamedPipe.h"
#include "QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "decode/sound/SinkOutputs.h"
#include "files/core/PartialName.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

namespace {

using namespace fixtures;

std::unique_ptr<DecodeEngine> MakeEngine()
{
    QString reason;
    auto engine = DecodeEngine::create(&reason, MakeSinkOutputs());
    EXPECT_TRUE(engine) << reason.toStdString();
    return engine;
}

QByteArray RandomBytes(int size)
{
    QRandomGenerator generator(20240601);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

struct BadSource {
    const char *name;
    // Makes the source in `dir`; returns its path.
    QString (*make)(const QDir &dir);
    const char *reason; // an exact reason, or "" for any
};

QString Missing(const QDir &dir)
{
    return dir.filePath("missing.mp3");
}
QString Directory(const QDir &dir)
{
    dir.mkdir("folder.mp3");
    return dir.filePath("folder.mp3");
}
QString ZeroLength(const QDir &dir)
{
    WriteBytes(dir.filePath("zero.mp3"), {});
    return dir.filePath("zero.mp3");
}
QString Random(const QDir &dir)
{
    WriteBytes(dir.filePath("random.mp3"), RandomBytes(100000));
    return dir.filePath("random.mp3");
}
QString WavNamedMp3(const QDir &dir)
{
    WriteWavSeconds(dir.filePath("wave.mp3"), 2.0);
    return dir.filePath("wave.mp3");
}
QString TagLargerThanFile(const QDir &dir)
{
    QByteArray bytes("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10);
    WriteBytes(dir.filePath("tag.mp3"), bytes + EncodeMp3(2.0));
    return dir.filePath("tag.mp3");
}

QString LinkToAnMp3(const QDir &dir)
{
    WriteBytes(dir.filePath("song.mp3"), EncodeMp3(1.0));
    QFile::link(dir.filePath("song.mp3"), dir.filePath("link.mp3"));
    return dir.filePath("link.mp3");
}

const QString kNoAudio = QStringLiteral("The file holds no MPEG audio frame that can be decoded");

class BadSources : public ::testing::TestWithParam<BadSource> {};

TEST_P(BadSources, GiveAnInputErrorOrTheReferenceDecode)
{
    QTemporaryDir dir;
    const QString input = GetParam().make(QDir(dir.path()));
    const QString reference = dir.filePath("reference.wav");
    const bool referenceDecodes = ReferenceDecode(input, reference);
    auto engine = MakeEngine();
    EngineRecorder recorder(*engine);
    const QString wav = dir.filePath("out.wav");
    DecodeLikeTheWindow(*engine, input, "wav:" + wav, recorder);
    EXPECT_EQ(recorder.reentered, 0);
    if (referenceDecodes) {
        // What mpg123 makes something of, we make the same of.
        EXPECT_TRUE(recorder.errors().isEmpty());
        EXPECT_TRUE(ReadWav(wav).samples == ReadWav(reference).samples);
        return;
    }
    ASSERT_EQ(recorder.errors().size(), 1);
    EXPECT_EQ(recorder.errors().first().failure, DecodeEngine::Failure::Input);
    const QString expected = QString::fromUtf8(GetParam().reason);
    if (!expected.isEmpty()) {
        EXPECT_EQ(recorder.errors().first().reason, expected);
    }
    EXPECT_FALSE(recorder.states().contains(1));
    EXPECT_FALSE(recorder.states().contains(3));
    // The output of a decode whose input failed is not kept, not even empty.
    EXPECT_FALSE(QFile::exists(wav));
    EXPECT_FALSE(QFile::exists(PartialNameFor(wav)));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadSources,
    ::testing::Values(BadSource{"Missing", Missing, "No such file or directory"},
                      BadSource{"Directory", Directory, "Is a directory"},
                      BadSource{"ZeroLength", ZeroLength,
                                "The file holds no MPEG audio frame that can be decoded"},
                      BadSource{"RandomBytes", Random, ""}, BadSource{"WavNamedMp3", WavNamedMp3, ""},
                      BadSource{"Id3v2TagLargerThanTheFile", TagLargerThanFile,
                                "The file holds no MPEG audio frame that can be decoded"},
                      BadSource{"LinkToAnMp3File", LinkToAnMp3, ""}),
    [](const ::testing::TestParamInfo<BadSource> &info) { return std::string(info.param.name); });

TEST(EngineFailures, UnreadableSourceGivesTheSystemsReason)
{
    QTemporaryDir dir;
    OpenDirectory(dir.path());
    const QString input = dir.filePath("locked.mp3");
    ASSERT_TRUE(WriteMp3(input, 1.0));
    const UnreadableFile locked(input);
    ASSERT_TRUE(locked.active());
    // The engine's thread is made here and so reads as the plain user.
    auto engine = MakeEngine();
    EngineRecorder recorder(*engine);
    engine->inputOpen(input);
    engine->play();
    ASSERT_TRUE(recorder.WaitForEnd());
    engine->inputClose();
    engine->outputClose();
    recorder.Settle();
    ASSERT_EQ(recorder.errors().size(), 1);
    EXPECT_EQ(recorder.errors().first().failure, DecodeEngine::Failure::Input);
    EXPECT_EQ(recorder.errors().first().reason, QStringLiteral("Permission denied"));
    EXPECT_FALSE(engine->soundActive());
}

// A named pipe where a source was expected (or a link to one) is refused at
// once: the decoding thread never waits for a writer, so nothing after it
// waits for the decoding thread.
TEST(EngineFailures, ANamedPipeIsRefusedAtOnceAlsoThroughALink)
{
    QTemporaryDir dir;
    const QString pipePath = dir.filePath("pipe.mp3");
    const NamedPipe pipe(pipePath);
    ASSERT_TRUE(pipe.made());
    ASSERT_TRUE(QFile::link(pipePath, dir.filePath("link.mp3")));
    for (const QString &input : {pipePath, dir.filePath("link.mp3")}) {
        auto engine = MakeEngine();
        EngineRecorder recorder(*engine);
        DecodeLikeTheWindow(*engine, input, "wav:" + dir.filePath("out.wav"), recorder);
        ASSERT_EQ(recorder.errors().size(), 1) << input.toStdString();
        EXPECT_EQ(recorder.errors().first().failure, DecodeEngine::Failure::Input);
        EXPECT_EQ(recorder.errors().first().reason, QStringLiteral("it is a named pipe, not a regular file"));
        EXPECT_FALSE(recorder.states().contains(1));
    }
    EXPECT_FALSE(pipe.rescued()) << "the engine opened the pipe and waited for a writer";
}

struct BadTarget {
    const char *name;
    QString (*target)(const QDir &dir);
    const char *reason;
};

QString InMissingDirectory(const QDir &dir)
{
    return "wav:" + dir.filePath("no/such/dir/out.wav");
}
QString UnknownFormat(const QDir &dir)
{
    return "ogg:" + dir.filePath("out.ogg");
}
QString EmptyFormat(const QDir &dir)
{
    return ":" + dir.filePath("out.wav");
}
QString NoFormatAtAll(const QDir &dir)
{
    return dir.filePath("out.wav");
}

class BadTargets : public ::testing::TestWithParam<BadTarget> {};

TEST_P(BadTargets, GiveAnOutputErrorAndPlayNeverFallsBackToTheSound)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("song.mp3");
    ASSERT_TRUE(WriteMp3(input, 1.0));
    auto engine = MakeEngine();
    EngineRecorder recorder(*engine);
    engine->inputOpen(input);
    engine->outputOpen(GetParam().target(QDir(dir.path())));
    engine->play();
    engine->play(); // a second try changes nothing either
    ASSERT_TRUE(recorder.WaitForEnd());
    EXPECT_FALSE(engine->soundActive());
    engine->inputClose();
    engine->outputClose();
    recorder.Settle();
    ASSERT_EQ(recorder.errors().size(), 1);
    EXPECT_EQ(recorder.errors().first().failure, DecodeEngine::Failure::Output);
    EXPECT_EQ(recorder.errors().first().reason, QString::fromUtf8(GetParam().reason));
    EXPECT_FALSE(recorder.states().contains(1));
    EXPECT_FALSE(engine->soundActive());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"song.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Targets, BadTargets,
    ::testing::Values(BadTarget{"MissingDirectory", InMissingDirectory, "No such file or directory"},
                      BadTarget{"UnknownFormat", UnknownFormat,
                                "Unknown output format \"ogg\" (known are \"wav\" and \"raw\")"},
                      BadTarget{"EmptyFormat", EmptyFormat, "No output format was chosen"},
                      BadTarget{"NoFormatAtAll", NoFormatAtAll, "No output format was chosen"}),
    [](const ::testing::TestParamInfo<BadTarget> &info) { return std::string(info.param.name); });

TEST(EngineFailures, ReadOnlyDirectoryGivesTheSystemsReason)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("song.mp3");
    ASSERT_TRUE(WriteMp3(input, 1.0));
    QDir(dir.path()).mkdir("locked");
    const WriteProtectedDirectory locked(dir.filePath("locked"));
    ASSERT_TRUE(locked.active());
    auto engine = MakeEngine();
    EngineRecorder recorder(*engine);
    DecodeLikeTheWindow(*engine, input, "raw:" + dir.filePath("locked/out.raw"), recorder);
    ASSERT_EQ(recorder.errors().size(), 1);
    EXPECT_EQ(recorder.errors().first().failure, DecodeEngine::Failure::Output);
    const QString reason = recorder.errors().first().reason;
    // Root meets the immutable mark, a plain user the permission bits.
    EXPECT_TRUE(reason == "Operation not permitted" || reason == "Permission denied") << reason.toStdString();
    EXPECT_FALSE(recorder.states().contains(3));
}

// Makes `path` a small volume of its own, in a mount namespace private to the
// calling thread and the threads it starts afterwards.
bool MountSmallVolume(const QString &path)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount("tonewright-test", QFile::encodeName(path).constData(), "tmpfs", 0, "size=1m") == 0;
}

TEST(EngineFailures, FullDiskEndsTheDecodeWithTheSystemsReason)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("song.mp3");
    ASSERT_TRUE(WriteMp3(input, 20.0)); // 3.5 MB of samples for a 1 MB volume
    QDir(dir.path()).mkdir("small");
    ASSERT_TRUE(MountSmallVolume(dir.filePath("small")));
    for (const char *format : {"wav", "raw"}) {
        auto engine = MakeEngine(); // its thread sees the small volume
        EngineRecorder recorder(*engine);
        const QString output = dir.filePath("small/out.") + format;
        DecodeLikeTheWindow(*engine, input, QString::fromLatin1(format) + ":" + output, recorder);
        ASSERT_EQ(recorder.errors().size(), 1) << format;
        EXPECT_EQ(recorder.errors().first().failure, DecodeEngine::Failure::Output);
        EXPECT_EQ(recorder.errors().first().reason, QStringLiteral("No space left on device"));
        EXPECT_FALSE(recorder.states().contains(3));
        // A file cut off by the full disk never gets its name, and its
        // partial file goes when the output is closed.
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_FALSE(QFile::exists(PartialNameFor(output)));
    }
    ::umount2(QFile::encodeName(dir.filePath("small")).constData(), MNT_DETACH);
}

} // namespace
