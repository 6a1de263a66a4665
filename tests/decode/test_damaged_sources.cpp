// Damaged and joined sources through the decoding window on the
// real engine: damage is asked about before anything is made, Yes decodes
// through it as players do, No makes and replaces nothing; a change of sample
// rate fails with the place where it changes; mono and stereo parts give a
// stereo file; previews never get two formats either.
#include "DecodeInWindow.h"
#include "decode/DecodeProgressWindow.h"

#include "AudioFixtures.h"
#include "EngineFixtures.h"
#include "Mp3Fixtures.h"
#include "QtPrinting.h"
#include "ScriptedPrompter.h"

#include "decode/sound/SinkOutputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace fixtures;

// Ten seconds of stereo at 44.1 kHz, 128 kbit/s: frame 192 begins at 5.02 s.
QByteArray TenSeconds()
{
    static const QByteArray bytes = EncodeMp3(10.0);
    return bytes;
}

QByteArray WithDamage(Damage damage)
{
    return Damaged(TenSeconds(), damage, 192);
}

// What a finished decode must hold.
enum class Expect {
    // The undamaged decode up to the damage and from a little after it, in
    // one format, and as much less as the damage cost; where libmpg123 finds
    // no false frame in the damage, just what `mpg123 --resync-limit -1 -w`
    // writes (elsewhere the mpg123 program ends its WAV at the false frame).
    DamagedOnly,
    DamagedAsMpg123,
    StereoReference, // what `mpg123 --stereo -w` writes, in stereo
    Failure,         // nothing: the decode fails
};

struct SourceCase {
    const char *name;
    QByteArray (*make)();
    const char *question; // the damage question after "<file> is damaged: "; "" for none
    const char *failure;  // the reason of a failure after "<file>: "
    Expect expect;
};

const SourceCase kCases[] = {
    {"ZerosInTheMiddle", [] { return WithDamage(Damage::Zeros); },
     "0.5 s of sound could not be decoded at 0:05. Go on without it?", "", Expect::DamagedAsMpg123},
    {"CutFrame", [] { return WithDamage(Damage::CutFrame); },
     "0.1 s of sound could not be decoded at 0:05. Go on without it?", "", Expect::DamagedOnly},
    {"GarbageBetweenFrames", [] { return WithDamage(Damage::Garbage); },
     "0.2 s of sound could not be decoded at 0:05. Go on without it?", "", Expect::DamagedAsMpg123},
    {"WrongBitrateInAHeader", [] { return WithDamage(Damage::WrongBitrate); },
     "0.1 s of sound could not be decoded at 0:05. Go on without it?", "", Expect::DamagedOnly},
    {"WrongSampleRateInAHeader", [] { return WithDamage(Damage::WrongSampleRate); },
     "0.1 s of sound could not be decoded at 0:05. Go on without it?", "", Expect::DamagedOnly},
    {"JoinedFilesOfTwoRates", JoinedRatesMp3, "", "The sample rate changes from 44100 Hz to 48000 Hz at 0:02",
     Expect::Failure},
    {"JoinedFilesOfTwoChannelCounts", JoinedChannelsMp3, "", "", Expect::StereoReference},
};

std::string CaseName(const ::testing::TestParamInfo<SourceCase> &info)
{
    return info.param.name;
}

QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class DamagedSources : public ::testing::TestWithParam<SourceCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        source = scratch.filePath(QStringLiteral("song.mp3"));
        ASSERT_TRUE(WriteBytes(source, GetParam().make()));
        form = std::make_unique<DecodeProgressWindow>(&mainWindow);
        ASSERT_NE(form->previewEngine(), nullptr);
    }

    QString question() const
    {
        return source + QStringLiteral(" is damaged: ") + QString::fromUtf8(GetParam().question);
    }

    ScriptedPrompter boxes;
    QTemporaryDir scratch;
    QWidget mainWindow;
    QString source;
    std::unique_ptr<DecodeProgressWindow> form;
};

TEST_P(DamagedSources, DecodeFileAsksAboutDamageAndYesDecodesWhatCanBeDecoded)
{
    const SourceCase &param = GetParam();
    const QString out = scratch.filePath(QStringLiteral("song.wav"));
    boxes.answerConfirm(true);

    const RunResult result = fixtures::DecodeInWindow(*form, source, out, QStringLiteral("wav"), 2, false);

    if (param.expect == Expect::Failure) {
        EXPECT_EQ(result.outcome, RunOutcome::Failed);
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("Error while decoding\r") + source + QStringLiteral(": ")
                              + QString::fromUtf8(param.failure)});
        EXPECT_EQ(FilesIn(scratch.path()), QStringList{QStringLiteral("song.mp3")});
        return;
    }
    ASSERT_EQ(result.outcome, RunOutcome::Done) << boxes.texts().join('|').toStdString();
    const QStringList questions = *param.question ? QStringList{question()} : QStringList{};
    EXPECT_EQ(boxes.texts(), questions);
    const WavContent written = ReadWav(out);
    ASSERT_TRUE(written.ok);
    const QString reference = scratch.filePath(QStringLiteral("reference.wav"));
    switch (param.expect) {
    case Expect::DamagedAsMpg123:
        ASSERT_TRUE(
            ReferenceDecode(source, reference, {QStringLiteral("--resync-limit"), QStringLiteral("-1")}));
        EXPECT_TRUE(written.samples == ReadWav(reference).samples)
            << written.frames() << " frames against " << ReadWav(reference).frames();
        [[fallthrough]];
    case Expect::DamagedOnly: {
        const QString whole = scratch.filePath(QStringLiteral("whole.mp3"));
        ASSERT_TRUE(WriteBytes(whole, TenSeconds()));
        ASSERT_TRUE(ReferenceDecode(whole, reference));
        const WavContent undamaged = ReadWav(reference);
        EXPECT_EQ(written.channels, 2);
        EXPECT_EQ(written.sampleRate, 44100);
        EXPECT_LE(written.frames(), undamaged.frames());
        EXPECT_GE(written.frames(), undamaged.frames() - qint64(0.6 * 44100));
        // The sound before the damage and the sound from a second after it
        // are there whole (shifted by what was lost).
        const auto second = [](double at) { return std::ptrdiff_t(at * 44100) * 2; };
        ASSERT_GT(std::ptrdiff_t(written.samples.size()), second(4.5));
        EXPECT_TRUE(std::equal(written.samples.begin(), written.samples.begin() + second(4.5),
                               undamaged.samples.begin()));
        EXPECT_NE(std::search(written.samples.begin() + second(5.0), written.samples.end(),
                              undamaged.samples.begin() + second(6.0),
                              undamaged.samples.begin() + second(9.5)),
                  written.samples.end());
        break;
    }
    case Expect::StereoReference:
        ASSERT_TRUE(ReferenceDecode(source, reference, {QStringLiteral("--stereo")}));
        EXPECT_EQ(written.channels, 2);
        EXPECT_EQ(written.sampleRate, 44100);
        EXPECT_TRUE(written.samples == ReadWav(reference).samples)
            << written.frames() << " frames against " << ReadWav(reference).frames();
        EXPECT_GT(written.frames(), 2 * 44100 - 2 * 1152);
        break;
    case Expect::Failure:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, DamagedSources, ::testing::ValuesIn(kCases), CaseName);

class DamageDeclined : public DamagedSources {};

TEST_P(DamageDeclined, NoCancelsAndLeavesAnExistingOutputAsItWas)
{
    const QString out = scratch.filePath(QStringLiteral("song.wav"));
    ASSERT_TRUE(WriteBytes(out, "an earlier output"));
    boxes.answerConfirm(false);

    const RunResult result = fixtures::DecodeInWindow(*form, source, out, QStringLiteral("wav"), 2, true);

    EXPECT_EQ(result.outcome, RunOutcome::Cancelled);
    EXPECT_EQ(boxes.texts(), QStringList{question()});
    EXPECT_TRUE(FileBytes(out) == QByteArray("an earlier output"));
    EXPECT_EQ(FilesIn(scratch.path()), (QStringList{QStringLiteral("song.mp3"), QStringLiteral("song.wav")}));
    EXPECT_FALSE(form->isVisible());

    // The engine is free again: the next file decodes.
    boxes.clear();
    const QString good = scratch.filePath(QStringLiteral("good.mp3"));
    ASSERT_TRUE(WriteBytes(good, TenSeconds()));
    EXPECT_EQ(fixtures::DecodeInWindow(*form, good, scratch.filePath(QStringLiteral("good.wav")),
                                       QStringLiteral("wav"), 2, false)
                  .outcome,
              RunOutcome::Done);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sources, DamageDeclined, ::testing::ValuesIn(kCases, kCases + 5), CaseName);

// A preview never plays two formats: the engine refuses a file whose rate
// changes when it opens it, for the sound output as for a file.
TEST(DamagedPreview, AChangingRateIsRefusedOnOpeningWithThePlace)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("joined.mp3"));
    ASSERT_TRUE(WriteBytes(input, JoinedRatesMp3()));
    QString reason;
    auto engine = DecodeEngine::create(&reason, MakeSinkOutputs());
    ASSERT_TRUE(engine) << reason.toStdString();
    EngineRecorder recorder(*engine);
    engine->inputOpen(input);
    engine->play();
    ASSERT_TRUE(recorder.WaitForEnd());
    recorder.Settle();
    ASSERT_EQ(recorder.errors().size(), 1);
    EXPECT_EQ(recorder.errors().first().failure, DecodeEngine::Failure::Input);
    EXPECT_EQ(recorder.errors().first().reason,
              QStringLiteral("The sample rate changes from 44100 Hz to 48000 Hz at 0:02"));
    EXPECT_FALSE(recorder.states().contains(1));
    EXPECT_FALSE(engine->soundActive());
    engine->inputClose();
}

} // namespace
