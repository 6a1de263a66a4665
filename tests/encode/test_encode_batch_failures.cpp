#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "FileAccess.h"
#include "NamedPipe.h"
#include "ScriptedPrompter.h"
#include "test_encode_batch_bed.h"

#include "files/core/PartialName.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <optional>

namespace {

// Recurses into every subdirectory and matches only names ending in ".mp3". Hidden entries are not
// listed, because QDir::Hidden is not in the filter.
QStringList Mp3FilesBelow(const QString &directory)
{
    QStringList found;
    QDir dir(directory);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            found += Mp3FilesBelow(info.filePath());
        else if (info.fileName().endsWith(QLatin1String(".mp3")))
            found << info.filePath();
    }
    return found;
}

// Selects how a BadInput case spoils the source or the output directory before the run.
enum class Input {
    Truncated,
    NotWav,
    Empty,
    Vanished,
    NamedPipe,
    MissingOutputDir,
    OutputDirIsFile,
    ReadOnlyOutputDir
};

struct BadInputCase {
    const char *name;
    int codec;
    Input input;
};

// gtest prints a parameter through PrintTo, so a failing case shows its name rather than the
// struct's raw bytes.
void PrintTo(const BadInputCase &c, std::ostream *out)
{
    *out << c.name;
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

// Every bad input ends in one box that names the file and the reason, then
// "Encoding Canceled"; the source stays, the entry stays queued, no MP3 is left.
TEST_P(BadInput, IsReportedAndLeavesSourceAndQueueAlone)
{
    const BadInputCase &c = GetParam();
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.codec = EncodeTestBed::Codec(c.codec);
    // With deleteSource on, a failed run that still removed the source would show up in the final
    // check on the source's existence.
    bed.settings.deleteSource = true;
    const QString source = bed.wav(QStringLiteral("in/bad take ü.wav"), 2.0);
    std::optional<fixtures::WriteProtectedDirectory> protectedOutput;
    switch (c.input) {
    case Input::Truncated: {
        // Cut inside the header: nothing of it can be read as sound. (A WAV
        // cut inside its sample data is encoded as far as it goes.)
        QFile file(source);
        ASSERT_TRUE(file.resize(30));
        break;
    }
    case Input::NotWav:
        ASSERT_TRUE(
            fixtures::WriteBytes(source, QByteArray("This is plain text, not a sound.\n").repeated(40)));
        break;
    case Input::Empty:
        ASSERT_TRUE(fixtures::WriteBytes(source, QByteArray()));
        break;
    case Input::Vanished:
    case Input::NamedPipe:
        break;
    case Input::MissingOutputDir:
        // This directory is never created, unlike the ones made by dir().
        bed.settings.outputDir = bed.scratch.path() + QStringLiteral("/no such dir/");
        break;
    case Input::OutputDirIsFile: {
        const QString file = bed.scratch.path() + QStringLiteral("/plain file");
        ASSERT_TRUE(fixtures::WriteBytes(file, "x"));
        // The trailing '/' turns a regular file's path into a directory path that cannot be used
        // as one.
        bed.settings.outputDir = file + QLatin1Char('/');
        break;
    }
    case Input::ReadOnlyOutputDir:
        protectedOutput.emplace(bed.settings.outputDir);
        // If the directory cannot be write-protected here, the case is skipped rather than passed.
        if (!protectedOutput->active()) {
            GTEST_SKIP() << "cannot write-protect a directory here";
        }
        break;
    }
    // The file is queued while it still exists; the Vanished and NamedPipe cases remove it only
    // afterwards.
    bed.queue(source);
    if (c.input == Input::Vanished || c.input == Input::NamedPipe) {
        ASSERT_TRUE(QFile::remove(source));
    }
    // Put where the queued file was: no encoder may be left waiting on it.
    std::optional<fixtures::NamedPipe> pipe;
    if (c.input == Input::NamedPipe) {
        // The pipe takes the queued path. rescued() later shows whether anything opened it and
        // waited for a writer.
        pipe.emplace(source);
        ASSERT_TRUE(pipe->made());
    }
    // Recorded before the run because a Vanished source is already gone; the final check compares
    // against this value rather than expecting the file to exist.
    const bool sourceExisted = QFileInfo::exists(source);

    bed.run();

    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    // Source and output name share the base name: either names the file.
    EXPECT_TRUE(texts.at(0).contains(QStringLiteral("bad take ü"))) << texts.at(0).toStdString();
    // Two openings are accepted: the batch's own "Error while encoding\r" or an encoder's text
    // beginning with "ERROR", as in the 8-bit Plugger test below.
    EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("Error while encoding\r"))
                || texts.at(0).startsWith(QStringLiteral("ERROR")))
        << texts.at(0).toStdString();
    EXPECT_EQ(texts.at(1), QStringLiteral("Encoding Canceled"));
    if (pipe) {
        EXPECT_EQ(texts.at(0),
                  QStringLiteral("Error while encoding\r") + source
                      + QStringLiteral(": it is a named pipe, not a regular file"));
        EXPECT_FALSE(pipe->rescued()) << "something waited for a writer";
    }
    // A failed file keeps its entry, so the queue still holds exactly the one source.
    EXPECT_EQ(bed.jobs.fullPaths(), QStringList{source});
    EXPECT_TRUE(bed.tagWrites.isEmpty());
    EXPECT_EQ(QFileInfo::exists(source), sourceExisted);
    EXPECT_TRUE(Mp3FilesBelow(bed.scratch.path()).isEmpty())
        << Mp3FilesBelow(bed.scratch.path()).join(' ').toStdString();
    EXPECT_EQ(bed.mainWindow.windowTitle(), QStringLiteral("Main caption"));
}

// Builds the cross product of 3 encoders and 8 inputs, 24 cases, each named encoder then input,
// for example "Mf98EncTruncated" or "PluggerNamedPipe".
std::vector<BadInputCase> AllBadInputs()
{
    const std::pair<const char *, Input> inputs[] = {
        {"Truncated", Input::Truncated},
        {"NotWav", Input::NotWav},
        {"Empty", Input::Empty},
        {"Vanished", Input::Vanished},
        {"NamedPipe", Input::NamedPipe},
        {"MissingOutputDir", Input::MissingOutputDir},
        {"OutputDirIsFile", Input::OutputDirIsFile},
        {"ReadOnlyOutputDir", Input::ReadOnlyOutputDir},
    };
    const std::pair<const char *, int> encoders[] = {{"Mf98Enc", 0}, {"BladeEnc", 1}, {"Plugger", 2}};
    // names is static so its strings outlive this call. It is reserved to the full count before
    // any push_back, so no reallocation moves a string whose c_str() is already stored in cases.
    static std::vector<std::string> names;
    names.reserve(std::size(inputs) * std::size(encoders));
    std::vector<BadInputCase> cases;
    for (const auto &[encoderName, codec] : encoders) {
        for (const auto &[inputName, input] : inputs) {
            names.push_back(std::string(encoderName) + inputName);
            cases.push_back({names.back().c_str(), codec, input});
        }
    }
    return cases;
}

// The name generator reuses param.name, so a case reads as, for example,
// Cases/BadInput.IsReportedAndLeavesSourceAndQueueAlone/BladeEncEmpty.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(AllBadInputs()),
                         [](const auto &info) { return std::string(info.param.name); });

// A stand-in replaced by a script that misbehaves: what real encoders do when
// they crash, are killed or break their promises.
struct MisbehaviourCase {
    const char *name;
    const char *script;  // $1 source, $2 output
    const char *boxTail; // after "Error while encoding\r" + source + ": "
};

void PrintTo(const MisbehaviourCase &c, std::ostream *out)
{
    *out << c.name;
}

class MisbehavingEncoder : public ::testing::TestWithParam<MisbehaviourCase> {};

TEST_P(MisbehavingEncoder, CountsAsFailedAndLeavesNoPartialFile)
{
    const MisbehaviourCase &c = GetParam();
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.deleteSource = true;
    bed.settings.bitrate = QStringLiteral("320 Kbit/s");
    // Only the Plugger program is replaced, which fits the bed's default codec, Codec(2).
    const QString program = bed.startDir + QStringLiteral("encoder/plugger.exe");
    // The real stand-in stays at hand for scripts that spoil its work.
    ASSERT_TRUE(QFile::rename(program, program + QStringLiteral(".real")));
    ASSERT_TRUE(fixtures::WriteBytes(program, QByteArray("#!/bin/sh\n") + c.script + "\n"));
    // Adds owner execute so the written script can be started as a program.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    const QString source = bed.wav(QStringLiteral("in/a b.wav"), 4.0);
    bed.queue(source);

    bed.run();

    const QString out = bed.settings.outputDir + QStringLiteral("a b.mp3");
    ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join('|').toStdString();
    const QString box = boxes.texts().at(0);
    // "$OUT" in the tail becomes the expected output path. WritesNoFile, for example, expects the
    // box to end with "the output file " + outputDir + "a b.mp3 was not written".
    const QString expected = QStringLiteral("Error while encoding\r") + source + QStringLiteral(": ")
        + QString::fromUtf8(c.boxTail).replace(QStringLiteral("$OUT"), out);
    // A '#' in the tail stands for one digit.
    EXPECT_TRUE(QRegularExpression(QLatin1Char('^')
                                   + QRegularExpression::escape(expected).replace(QStringLiteral("\\#"),
                                                                                  QStringLiteral("\\d"))
                                   + QLatin1Char('$'))
                    .match(box)
                    .hasMatch())
        << box.toStdString();
    EXPECT_EQ(boxes.texts().at(1), QStringLiteral("Encoding Canceled"));
    EXPECT_FALSE(QFileInfo::exists(out));
    // No partial file may be left beside the output under the name PartialNameFor gives.
    EXPECT_FALSE(QFileInfo::exists(PartialNameFor(out)));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(bed.jobs.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MisbehavingEncoder,
    ::testing::Values(
        MisbehaviourCase{"Crashes", "printf 'partial' > \"$2\"; echo 'FRAMES 1/9 [11%]'; kill -SEGV $$",
                         "the encoder crashed: FRAMES 1/9 [11%]"},
        MisbehaviourCase{"IsKilled", "printf 'partial' > \"$2\"; echo 'FRAMES 1/9 [11%]'; kill -KILL $$",
                         "the encoder crashed: FRAMES 1/9 [11%]"},
        MisbehaviourCase{"ExitsNonZero", "printf 'partial' > \"$2\"; echo 'disk full'; exit 3",
                         "the encoder ended with exit status 3: disk full"},
        MisbehaviourCase{"ExitsNonZeroSilently", "exit 1", "the encoder ended with exit status 1"},
        MisbehaviourCase{"WritesNoFile", "echo 'FRAMES 9/9 [99%]'; exit 0",
                         "the output file $OUT was not written"},
        // Exit status 0, and yet no whole file of what was asked: the check
        // of the output finds out.
        MisbehaviourCase{
            "ExitsZeroAfterHalfTheFile",
            "\"$0.real\" \"$1\" \"$2.whole\" \"$3\" \"$4\" \"$5\" || exit 9\n"
            "head -c $(($(stat -c %s \"$2.whole\") / 2)) \"$2.whole\" > \"$2\"; rm -f \"$2.whole\"\n"
            "echo 'FRAMES 9/9 [99%]'",
            "the output holds #.# s of sound, the source 4.0 s"},
        MisbehaviourCase{"WritesAnotherBitrate", "exec \"$0.real\" \"$1\" \"$2\" -b 160 -z",
                         "the encoder wrote 160 kbit/s where 320 kbit/s were asked"},
        MisbehaviourCase{"WritesGarbage", "yes garbage | head -c 100000 > \"$2\"; echo 'FRAMES 9/9 [99%]'",
                         "the output holds no MPEG audio"},
        MisbehaviourCase{"WritesNothing", ": > \"$2\"", "the output holds no MPEG audio"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EncodeBatchFailures, ProgramThatCannotBeStartedIsReported)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    const QString program = bed.startDir + QStringLiteral("encoder/plugger.exe");
    // With owner execute removed, the program exists but cannot be started. Only the start of the
    // box is checked, because the reason in parentheses varies.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.2);
    bed.queue(source);

    bed.run();

    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("Error while encoding\r") + source
                                       + QStringLiteral(": the encoder ") + program
                                       + QStringLiteral(" could not be run (")))
        << texts.at(0).toStdString();
    EXPECT_EQ(texts.at(1), QStringLiteral("Encoding Canceled"));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(bed.jobs.count(), 1);
}

TEST(EncodeBatchFailures, PluggerWithAn8BitSourceShowsItsOwnBox)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.deleteSource = true;
    const QString source = bed.scratch.path() + QStringLiteral("/in8.wav");
    fixtures::WavFormat format;
    format.sample = fixtures::WavSample::Pcm8;
    // An 8-bit PCM source under the default Plugger codec.
    ASSERT_TRUE(fixtures::WriteWav(source, 4000, format));
    bed.queue(source);

    bed.run();

    // Plugger's own text is the whole box, with no "Error while encoding" prefix around it.
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("ERROR: Not 16bit sample"), QStringLiteral("Encoding Canceled")}));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(Mp3FilesBelow(bed.scratch.path()).isEmpty());
}

// Settings the encoder would not write as asked (another bitrate, another
// sample rate) end in one box whose reason names the rate and the bitrates
// allowed there, and the batch stops; nothing is written.
struct RefusedCase {
    const char *name;
    int codec;
    const char *mode;
    const char *bitrate;
    const char *layer;
    int sampleRate;
    const char *reason; // how the box ends
};

void PrintTo(const RefusedCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedSettings : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSettings, EndTheBatchWithTheReason)
{
    const RefusedCase &c = GetParam();
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.codec = EncodeTestBed::Codec(c.codec);
    bed.settings.mode = QString::fromUtf8(c.mode);
    bed.settings.bitrate = QString::fromUtf8(c.bitrate);
    bed.settings.layer = QString::fromUtf8(c.layer);
    bed.settings.deleteSource = true;
    const QString source = bed.wav(QStringLiteral("in/take.wav"), 0.5, 2, c.sampleRate);
    bed.queue(source);

    bed.run();

    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    // Only the end of the box is compared, so each reason holds just the tail; the LayerIIAt8kHz
    // reason starts at " gives".
    EXPECT_TRUE(texts.at(0).endsWith(QString::fromUtf8(c.reason))) << texts.at(0).toStdString();
    EXPECT_EQ(texts.at(1), QStringLiteral("Encoding Canceled"));
    EXPECT_EQ(bed.jobs.fullPaths(), QStringList{source});
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(Mp3FilesBelow(bed.scratch.path()).isEmpty());
}

// Bitrates are given as menu entries with leading spaces ("  96 Kbit/s") or typed without a unit
// ("  99", "1000"), and the boxes show the number alone. In the first four cases "would become" is
// the largest allowed bitrate not above the asked one: 99 at 44100 Hz becomes 96, and 1000 becomes
// 320.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSettings,
    ::testing::Values(
        RefusedCase{
            "Mf98Enc320At22kHz", 0, "Mono", "320 Kbit/s", "Layer III", 22050,
            "320 kbit/s in mono cannot be written at 22050 Hz in Layer III (it would become 160 kbit/s); "
            "the bitrates allowed at 22050 Hz in mono are 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, "
            "144 and 160 kbit/s"},
        RefusedCase{
            "BladeEnc96At11kHz", 1, "Stereo", "  96 Kbit/s", "Layer III", 11025,
            "96 kbit/s in stereo cannot be written at 11025 Hz in Layer III (it would become 64 kbit/s); "
            "the bitrates allowed at 11025 Hz in stereo are 8, 16, 24, 32, 40, 48, 56 and 64 kbit/s"},
        RefusedCase{
            "PluggerTyped99At44kHz", 2, "Stereo", "  99", "Layer III", 44100,
            "99 kbit/s in stereo cannot be written at 44100 Hz in Layer III (it would become 96 kbit/s); "
            "the bitrates allowed at 44100 Hz in stereo are 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, "
            "224, 256 and 320 kbit/s"},
        RefusedCase{
            "PluggerTyped1000At48kHz", 2, "Mono", "1000", "Layer III", 48000,
            "1000 kbit/s in mono cannot be written at 48000 Hz in Layer III (it would become 320 kbit/s); "
            "the bitrates allowed at 48000 Hz in mono are 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, "
            "224, 256 and 320 kbit/s"},
        RefusedCase{
            "Mf98EncLayerIOffered112", 0, "Joint Stereo", "112 Kbit/s", "Layer I", 44100,
            "112 kbit/s in joint stereo cannot be written at 44100 Hz in Layer I; the bitrates allowed at "
            "44100 Hz in joint stereo are 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416 and "
            "448 kbit/s"},
        RefusedCase{
            "Mf98EncLayerIIAt8kHz", 0, "Joint Stereo", "  64 Kbit/s", "Layer II", 8000,
            " gives a sample rate of 8000 Hz in its header; Layer II can be written only at 16000, 22050, "
            "24000, 32000, 44100 and 48000 Hz"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
