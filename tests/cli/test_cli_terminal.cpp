// On a terminal (here the pseudo-terminal of script(1)): "ask" asks, the
// answer read from the terminal decides, and the progress is redrawn in place.

#include "AudioFixtures.h"
#include "CliFixture.h"

#include <QFile>

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing output
// compares unequal to "old" rather than stopping the test.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One answer at the prompt: name labels the instantiation, typed is sent followed by a newline,
// and replaced tells whether song.mp3 must end up as a decodable new encoding.
struct AnswerCase {
    const char *name;
    const char *typed;
    bool replaced;
};

class CliTerminal : public CliFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CliTerminal, AsksAboutAnExistingOutputAndDoesAsAnswered)
{
    writeSettings("[ENCODER]\nCodec=Plugger +   (c) Quessany\nMode=Stereo\nBitrate=128 Kbit/s\n");
    const QString out = makeDir(QStringLiteral("out"));
    const QString source = path(QStringLiteral("song.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 1.0));
    // An output that already exists, holding "old", is what makes the program ask before writing.
    ASSERT_TRUE(fixtures::WriteBytes(out + QStringLiteral("song.mp3"), "old"));

    QProcess process;
    QProcessEnvironment env = environment();
    // The paths reach the command through the environment, so the shell line given to script only
    // has to quote the variables.
    env.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
    env.insert(QStringLiteral("CLI"), Program());
    env.insert(QStringLiteral("OUT"), out);
    env.insert(QStringLiteral("SRC"), source);
    process.setProcessEnvironment(env);
    // script runs the command on a pseudo-terminal: -q drops its own messages, -e passes on the
    // command's exit status, -c gives the command, and /dev/null discards the typescript file.
    process.start(QStringLiteral("script"),
                  {QStringLiteral("-qec"), QStringLiteral("\"$CLI\" encode --output \"$OUT\" \"$SRC\""),
                   QStringLiteral("/dev/null")});
    ASSERT_TRUE(process.waitForStarted(-1));
    // The answer is written without waiting for the prompt; for the Nothing case only the newline
    // goes, and closing the channel ends script's input.
    process.write(QByteArray(GetParam().typed) + '\n');
    process.closeWriteChannel();
    // A timeout of -1 waits without limit.
    process.waitForFinished(-1);
    const QByteArray screen = process.readAllStandardOutput();

    EXPECT_EQ(process.exitCode(), 0) << screen.constData();
    // The terminal turns each newline into "\r\n", so the prompt is matched with the carriage
    // return.
    EXPECT_TRUE(screen.contains("song.mp3 exists\r\nDo you want to overwrite ? [y/N]")) << screen.constData();
    EXPECT_TRUE(screen.contains("\x1b[J")) << screen.constData(); // the progress redrawn
    // Yes must leave a valid MPEG file in place of "old".
    if (GetParam().replaced) {
        EXPECT_TRUE(fixtures::DecodeMpeg(out + QStringLiteral("song.mp3")).ok);
    } else {
        // Both No and a bare Enter keep the old bytes and report the file as kept, matching the N
        // default of the prompt.
        EXPECT_EQ(Contents(out + QStringLiteral("song.mp3")), "old");
        EXPECT_TRUE(screen.contains("kept: ")) << screen.constData();
    }
}

// The lambda names each instantiation after its case, giving Answers/CliTerminal.Yes, .No and
// .Nothing.
INSTANTIATE_TEST_SUITE_P(Answers, CliTerminal,
                         ::testing::Values(AnswerCase{"Yes", "y", true}, AnswerCase{"No", "n", false},
                                           AnswerCase{"Nothing", "", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
