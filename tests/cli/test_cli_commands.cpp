// The three commands run as a process: two files at once, the settings file
// and the options over it, a file that fails among others, and the program's
// links.

#include "AudioFixtures.h"
#include "CliFixture.h"
#include "Mp3Fixtures.h"

#include "encode/core/EncoderTable.h"
#include "tags/core/GenreNames.h"
#include "tags/core/Id3v1File.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The codec is written as its whole entry text, inner blanks included; the plan tests show that a
// shortened value such as "BladeEnc" is refused. OptionsOverrideTheSettingsFileWhichStaysAsItWas
// compares the settings file byte for byte against this text.
const QByteArray kPluggerSettings = "[ENCODER]\n"
                                    "Codec=Plugger +   (c) Quessany\n"
                                    "Mode=Stereo\n"
                                    "Bitrate=128 Kbit/s\n";

// Gives an empty array for a file that cannot be opened, so a missing output compares unequal
// instead of stopping the test.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One command, the suffix its sources are written with, and the suffix its outputs must carry. The
// name becomes the test's suffix.
struct CommandCase {
    const char *name;
    const char *command;
    const char *sourceExt;
    const char *outputExt;
};

class CliCommands : public CliFixture, public ::testing::WithParamInterface<CommandCase> {};

// Gives the command a directory rather than files, so it also checks that the directory is
// expanded to the two sources.
TEST_P(CliCommands, TwoFilesAtOnceGiveTwoOutputsAndTheirPaths)
{
    const CommandCase c = GetParam();
    writeSettings(kPluggerSettings);
    const QString in = makeDir(QStringLiteral("in"));
    const QString out = makeDir(QStringLiteral("out"));
    QStringList sources;
    for (const char *name : {"one", "two"}) {
        const QString source = in + QLatin1String(name) + QLatin1Char('.') + QLatin1String(c.sourceExt);
        // Only encode takes WAV sources; decode and convert are both given MP3 sources.
        if (QLatin1String(c.sourceExt) == QLatin1String("wav"))
            ASSERT_TRUE(fixtures::WriteWavSeconds(source, 1.0));
        else
            ASSERT_TRUE(fixtures::WriteMp3(source, 1.0));
        sources << source;
    }

    // With --jobs 2 both files can run at once. makeDir returns `out` with a trailing '/', which
    // is why `out + name` below makes a valid path.
    const CliResult result = run({QLatin1String(c.command), QStringLiteral("--jobs"), QStringLiteral("2"),
                                  QStringLiteral("--output"), out, in});

    ASSERT_EQ(result.status, 0) << result.err.constData();
    QStringList expected;
    for (const char *name : {"one", "two"})
        expected << out + QLatin1String(name) + QLatin1Char('.') + QLatin1String(c.outputExt);
    // Sorted because with two jobs the lines come in the order the files finish, and that order is
    // not fixed. The expected list, one then two, is already in sorted order.
    QStringList written = LinesOf(result.out);
    written.sort();
    EXPECT_EQ(written, expected);
    for (const QString &output : expected)
        EXPECT_GT(QFileInfo(output).size(), 1000) << output.toStdString();
    // No staging directory may be left in the output directory after a successful batch.
    EXPECT_TRUE(SubdirectoriesOf(out).isEmpty());
    // The sources must still be there after the run.
    for (const QString &source : sources)
        EXPECT_TRUE(QFileInfo::exists(source));
}

// convert takes MP3 files and gives MP3 files, so its output suffix is the same as its source
// suffix.
INSTANTIATE_TEST_SUITE_P(Commands, CliCommands,
                         ::testing::Values(CommandCase{"encode", "encode", "wav", "mp3"},
                                           CommandCase{"decode", "decode", "mp3", "wav"},
                                           CommandCase{"convert", "convert", "mp3", "mp3"}),
                         [](const auto &info) { return std::string(info.param.name); });

using CliSettings = CliFixture;

TEST_F(CliSettings, OptionsOverrideTheSettingsFileWhichStaysAsItWas)
{
    writeSettings(kPluggerSettings);
    const QString out = makeDir(QStringLiteral("out"));
    const QString source = path(QStringLiteral("song.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 1.0));

    // The first run has no options, so the settings file alone chooses a bitrate of 128 and a mode
    // other than 3. Mode 3 is what --mode mono gives in the second run.
    CliResult result = run({QStringLiteral("encode"), QStringLiteral("--output"), out, source});
    ASSERT_EQ(result.status, 0) << result.err.constData();
    fixtures::DecodedAudio audio = fixtures::DecodeMpeg(out + QStringLiteral("song.mp3"));
    EXPECT_EQ(audio.bitrateKbps, 128);
    EXPECT_NE(audio.mode, 3);

    // --overwrite always is needed because song.mp3 already exists from the first run. Without a
    // terminal, an existing output is kept (see AnExistingOutputIsKeptWithoutATerminalToAsk), and
    // the second run would then change nothing.
    result = run({QStringLiteral("encode"), QStringLiteral("--codec"), QStringLiteral("BLADEENC"),
                  QStringLiteral("--bitrate"), QStringLiteral("64"), QStringLiteral("--mode"),
                  QStringLiteral("mono"), QStringLiteral("--overwrite"), QStringLiteral("always"),
                  QStringLiteral("--output"), out, source});
    ASSERT_EQ(result.status, 0) << result.err.constData();
    audio = fixtures::DecodeMpeg(out + QStringLiteral("song.mp3"));
    EXPECT_EQ(audio.bitrateKbps, 64);
    EXPECT_EQ(audio.mode, 3);
    // Options only apply to the run: the settings file must stay byte for byte as it was written.
    EXPECT_EQ(Contents(settingsPath()), kPluggerSettings);
}

TEST_F(CliSettings, TagOptionsGoOverTheFieldsGatheredFromTheName)
{
    writeSettings(kPluggerSettings);
    const QString out = makeDir(QStringLiteral("out"));
    // The name gives the tag fields: "(Someone)" becomes the artist and "Song" the title. The
    // options below add the fields the name does not give.
    const QString source = path(QStringLiteral("(Someone) Song.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 1.0));

    const CliResult result =
        run({QStringLiteral("encode"), QStringLiteral("--album"), QStringLiteral("Caf\u00e9"),
             QStringLiteral("--year"), QStringLiteral("1999"), QStringLiteral("--genre"),
             QStringLiteral("rock"), QStringLiteral("--output"), out, source});

    ASSERT_EQ(result.status, 0) << result.err.constData();
    TagRecord tag;
    ASSERT_EQ(Id3v1File::readTagFromBytes(Contents(out + QStringLiteral("(Someone) Song.mp3")), &tag),
              Id3v1File::BlockFound::Tag);
    // The texts are read at their field's full width.
    const auto field = [](const char *text) { return QByteArray(text).leftJustified(30, '\0'); };
    EXPECT_EQ(tag.title, field("Song"));
    EXPECT_EQ(tag.artist, field("Someone"));
    // The é of the --album option is stored as the single byte 0xE9, its Latin-1 code, padded like
    // the other text fields.
    EXPECT_EQ(tag.album, field("Caf\xe9"));
    // The year is compared without padding, as its four characters.
    EXPECT_EQ(tag.year, "1999");
    // The genre was given in lower case as "rock" but is matched to the "Rock" entry, and the tag
    // stores that entry's index.
    EXPECT_EQ(tag.genreId, GenreNames().indexOf(QStringLiteral("Rock")));
}

TEST_F(CliSettings, OutputOverridesLeaveInSourceDir)
{
    // With Leaveinsource=1 and no --output, the output goes beside its source. The second run
    // checks that --output takes precedence over that setting.
    writeSettings(kPluggerSettings + "Leaveinsource=1\n");
    const QString in = makeDir(QStringLiteral("in"));
    const QString out = makeDir(QStringLiteral("out"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(in + QStringLiteral("song.wav"), 0.5));

    CliResult result = run({QStringLiteral("encode"), in + QStringLiteral("song.wav")});
    ASSERT_EQ(result.status, 0) << result.err.constData();
    EXPECT_EQ(LinesOf(result.out), QStringList{in + QStringLiteral("song.mp3")});

    result =
        run({QStringLiteral("encode"), QStringLiteral("--output"), out, in + QStringLiteral("song.wav")});
    ASSERT_EQ(result.status, 0) << result.err.constData();
    EXPECT_EQ(LinesOf(result.out), QStringList{out + QStringLiteral("song.mp3")});
}

TEST_F(CliSettings, ADirectoryGivesItsFilesOfTheKindInNameOrderSubdirectoriesOnlyWhenRecursive)
{
    writeSettings(kPluggerSettings);
    const QString in = makeDir(QStringLiteral("in"));
    makeDir(QStringLiteral("in/sub"));
    const QString out = makeDir(QStringLiteral("out"));
    for (const char *name : {"b.wav", "A.WAV", "sub/c.wav"})
        ASSERT_TRUE(fixtures::WriteWavSeconds(in + QLatin1String(name), 0.5));
    ASSERT_TRUE(fixtures::WriteBytes(in + QStringLiteral("notes.txt"), "not audio"));

    // --jobs 1 runs the files one at a time, so the output lines come in the order the files were
    // taken.
    CliResult result = run({QStringLiteral("encode"), QStringLiteral("--jobs"), QStringLiteral("1"),
                            QStringLiteral("--output"), out, in});
    ASSERT_EQ(result.status, 0) << result.err.constData();
    EXPECT_EQ(LinesOf(result.out),
              (QStringList{out + QStringLiteral("A.mp3"), out + QStringLiteral("b.mp3")}));

    // --overwrite always is needed because A.mp3 and b.mp3 exist from the first run. c.mp3 goes
    // straight into `out`, not into a `sub` directory below it.
    result = run({QStringLiteral("encode"), QStringLiteral("--jobs"), QStringLiteral("1"),
                  QStringLiteral("--recursive"), QStringLiteral("--overwrite"), QStringLiteral("always"),
                  QStringLiteral("--output"), out, in});
    ASSERT_EQ(result.status, 0) << result.err.constData();
    EXPECT_EQ(LinesOf(result.out),
              (QStringList{out + QStringLiteral("A.mp3"), out + QStringLiteral("b.mp3"),
                           out + QStringLiteral("c.mp3")}));
}

// With no terminal there is nobody to ask, so the existing file is kept. Keeping it still counts
// as success: status 0, nothing on standard output, and a "kept:" line on standard error.
TEST_F(CliSettings, AnExistingOutputIsKeptWithoutATerminalToAsk)
{
    writeSettings(kPluggerSettings);
    const QString out = makeDir(QStringLiteral("out"));
    const QString source = path(QStringLiteral("song.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 1.0));
    ASSERT_TRUE(fixtures::WriteBytes(out + QStringLiteral("song.mp3"), "old"));

    const CliResult result = run({QStringLiteral("encode"), QStringLiteral("--output"), out, source});

    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.isEmpty());
    // encodeName turns the path into the local 8-bit form the program prints, so the bytes can be
    // compared.
    EXPECT_TRUE(result.err.contains("kept: " + QFile::encodeName(out) + "song.mp3"))
        << result.err.constData();
    EXPECT_EQ(Contents(out + QStringLiteral("song.mp3")), "old");
}

TEST_F(CliSettings, AFileThatFailsLeavesTheOthersDoneAndGivesStatusOne)
{
    writeSettings(kPluggerSettings);
    const QString in = makeDir(QStringLiteral("in"));
    const QString out = makeDir(QStringLiteral("out"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(in + QStringLiteral("a.wav"), 1.0));
    // 4000 'x' bytes carry a .wav name but are not WAV data, so this one file fails while a.wav
    // and c.wav are encoded.
    ASSERT_TRUE(fixtures::WriteBytes(in + QStringLiteral("b.wav"), QByteArray(4000, 'x')));
    ASSERT_TRUE(fixtures::WriteWavSeconds(in + QStringLiteral("c.wav"), 1.0));

    const CliResult result = run({QStringLiteral("encode"), QStringLiteral("--jobs"), QStringLiteral("2"),
                                  QStringLiteral("--output"), out, in});

    // One failed file makes the status 1, even though the other files finish.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("a.mp3")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("b.mp3")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("c.mp3")));
    // The failure line names the source and is followed by ": " and a reason; only the prefix up
    // to the reason is checked.
    EXPECT_TRUE(result.err.contains("failed: " + QFile::encodeName(in) + "b.wav: "))
        << result.err.constData();
    // One standard output line for each output written, which is a.mp3 and c.mp3.
    EXPECT_EQ(LinesOf(result.out).size(), 2);
    // The failed file must not leave its staging directory behind.
    EXPECT_TRUE(SubdirectoriesOf(out).isEmpty());
}

TEST_F(CliSettings, TheProgramLinksNoGuiWidgetsOrMultimedia)
{
    // ldd lists the shared libraries the program loads. Qt Core must be among them; the three
    // libraries below must not be.
    const CliResult result = runOther(QStringLiteral("ldd"), {Program()});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.contains("libQt6Core"));
    for (const char *library : {"libQt6Gui", "libQt6Widgets", "libQt6Multimedia"})
        EXPECT_FALSE(result.out.contains(library)) << library;
}

TEST_F(CliSettings, VersionAndHelp)
{
    CliResult result = run({QStringLiteral("--version")});
    EXPECT_EQ(result.status, 0);
    // The version line starts with the program's name followed by a blank.
    EXPECT_TRUE(result.out.startsWith("tonewright-cli ")) << result.out.constData();
    result = run({QStringLiteral("--help")});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.contains("--overwrite ask|always|never"));
    // Every encoder of the table is offered by its --codec value.
    const QByteArray codecs = "--codec " + EncoderCliNames().join(QLatin1Char('|')).toUtf8() + ' ';
    EXPECT_TRUE(result.out.contains(codecs)) << codecs.constData();
}

} // namespace
