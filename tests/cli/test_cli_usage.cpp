// Wrong usage: each is found before anything runs, named in the message,
// and ends the program with status 2.

#include "AudioFixtures.h"
#include "CliFixture.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// One misuse: arguments as passed, and message, a piece the error output must contain.
struct UsageCase {
    const char *name;
    QStringList arguments; // "@" stands for the working directory
    const char *message;
};

class CliWrongUsage : public CliFixture, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliWrongUsage, IsRefusedWithItsMessageAndStatusTwo)
{
    // Valid settings, an existing source and an empty output directory, so only the bad argument
    // can be the cause of the refusal.
    writeSettings("[ENCODER]\nCodec=Plugger +   (c) Quessany\nMode=Stereo\nBitrate=128 Kbit/s\n");
    const QString out = makeDir(QStringLiteral("out"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(path(QStringLiteral("song.wav")), 0.5));
    QStringList arguments;
    // Each argument is copied before replace, which works in place, because the parameter is
    // const; "@/song.wav" becomes the working directory's song.wav.
    for (const QString &argument : GetParam().arguments)
        arguments << QString(argument).replace(QLatin1Char('@'), work_.path());

    const CliResult result = run(arguments);

    // Status 2, the message on stderr, nothing on stdout and no file in out together show the run
    // stopped before any work.
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(GetParam().message)) << result.err.constData();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(QDir(out).isEmpty());
}

// Some cases match only the option and its colon, leaving the rest of the text unpinned; the codec
// case includes the trailing newline, so its list must end the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliWrongUsage,
    ::testing::Values(
        UsageCase{"UnknownOption", {"encode", "--frobnicate", "@/song.wav"}, "Unknown option 'frobnicate'"},
        UsageCase{"NoCommand", {"@/song.wav"}, "is not a command"},
        UsageCase{"UnknownCodec",
                  {"encode", "--codec", "lame", "--output", "@/out", "@/song.wav"},
                  "--codec: \"lame\" is not one of mf98enc, bladeenc, plugger\n"},
        UsageCase{"BitrateTheCodecLacks",
                  {"encode", "--codec", "mf98enc", "--bitrate", "40", "--output", "@/out", "@/song.wav"},
                  "--bitrate: Mf98Enc offers no \"40\""},
        UsageCase{"LayerOfAnotherCodec",
                  {"encode", "--layer", "2", "--output", "@/out", "@/song.wav"},
                  "--layer: Plugger writes Layer III only"},
        UsageCase{"MissingFile",
                  {"encode", "--output", "@/out", "@/nothing.wav"},
                  "nothing.wav: no such file or directory"},
        UsageCase{"OutputNotADirectory", {"encode", "--output", "@/song.wav", "@/song.wav"}, "--output: "},
        UsageCase{"OptionOfAnotherCommand",
                  {"decode", "--bitrate", "128", "@/song.wav"},
                  "--bitrate: not an option of this command"},
        UsageCase{"JobsNotANumber",
                  {"encode", "--jobs", "many", "--output", "@/out", "@/song.wav"},
                  "--jobs: \"many\""},
        UsageCase{"TagOutsideLatin1",
                  {"encode", "--artist", "\u65e5\u672c", "--output", "@/out", "@/song.wav"},
                  "--artist: "},
        UsageCase{"TagTooLong",
                  {"encode", "--year", "20260", "--output", "@/out", "@/song.wav"},
                  "--year: \"20260\" is longer than the tag's 4 characters"},
        UsageCase{"UnknownGenre",
                  {"encode", "--genre", "Nonsense", "--output", "@/out", "@/song.wav"},
                  "--genre: \"Nonsense\""}),
    [](const auto &info) { return std::string(info.param.name); });

using CliUnwritable = CliFixture;

// A directory the program may not write into: read-only for a user; for
// root (whom permission bits do not stop) a read-only mount of its own, in a
// mount namespace of the run's own.
TEST_F(CliUnwritable, OutputDirectoryIsRefusedWithStatusTwo)
{
    // Same valid setup as the other usage cases, with out empty at the start.
    writeSettings("[ENCODER]\nCodec=Plugger +   (c) Quessany\nMode=Stereo\nBitrate=128 Kbit/s\n");
    const QString out = makeDir(QStringLiteral("out"));
    const QString source = path(QStringLiteral("song.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 0.5));
    CliResult result;
    // An effective user id of 0 is root, for whom the permission bits alone would not refuse the
    // write.
    if (::geteuid() == 0) {
        // The bind mount of out onto itself is then remounted read-only, and exec replaces the
        // shell with the program; $1, $2 and $3 are out, the program and the source.
        const QString script =
            QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && "
                           "exec \"$2\" encode --output \"$1\" \"$3\"");
        // unshare gives the shell a mount namespace of its own with private propagation, so the
        // read-only mount stays inside it; the "sh" after the script becomes $0.
        result = runOther(QStringLiteral("unshare"),
                          {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                           QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                           QStringLiteral("sh"), out, Program(), source});
    } else {
        // Read and search only: the directory can be listed and entered but no file made in it.
        ASSERT_TRUE(QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        result = run({QStringLiteral("encode"), QStringLiteral("--output"), out, source});
        // Owner write is given back right after the run, before the checks.
        QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_EQ(result.status, 2) << result.err.constData();
    // encodeName gives the path as the bytes the program prints.
    EXPECT_TRUE(result.err.contains("--output: " + QFile::encodeName(out) + " is not writable"))
        << result.err.constData();
    // Nothing at all may have been written into the refused directory.
    EXPECT_TRUE(QDir(out).isEmpty());
}

} // namespace
