// The files a directory given to a command stands for: those of the kinds
// the window's page of the same name takes, suffixes in any letter case.

#include "QtPrinting.h"
#include "cli/CliFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One command and the files it must give for the directory, relative to it and in the order
// expected.
struct ExpansionCase {
    const char *name;
    CliCommand command;
    bool recursive;
    QStringList files; // below the directory, in the order given
    // Lets the test print the case's name instead of its raw bytes.
    friend void PrintTo(const ExpansionCase &c, std::ostream *out) { *out << c.name; }
};

class CliDirectoryExpansion : public ::testing::TestWithParam<ExpansionCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // A directory named like an MP3 file must never be taken as a file. Its contents count
        // only when the expansion is recursive.
        ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("sub.mp3")));
        // The files are all empty, so the selection can rest only on their names.
        for (const char *name : {"A.MP3", "b.Mpga", "c.mp4", "d.wav", "E.WAV", "f.mp1", "g.MP2", "h.mpa",
                                 "clip.mpeg", "tunemp3", "x.wave", "sub.mp3/k.Mp3", "sub.mp3/l.wav"}) {
            QFile file(root_.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        }
    }

    QTemporaryDir root_;
};

TEST_P(CliDirectoryExpansion, GivesTheFilesThePageTakes)
{
    const ExpansionCase &c = GetParam();
    QString problem;
    const QStringList files = CommandFiles(c.command, {root_.path()}, c.recursive, &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    QStringList expected;
    for (const QString &file : c.files)
        expected << root_.filePath(file);
    EXPECT_EQ(files, expected);
}

// E.WAV is expected before d.wav, so the order is that of character codes, capitals first. Decode
// takes mp3, mpga, mp1, mp2 and mpa but neither mp4 nor mpeg; convert takes only mp3; encode does
// not take .wave.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliDirectoryExpansion,
    ::testing::Values(
        ExpansionCase{"Encode", CliCommand::Encode, false, {"E.WAV", "d.wav"}},
        ExpansionCase{"Decode", CliCommand::Decode, false, {"A.MP3", "b.Mpga", "f.mp1", "g.MP2", "h.mpa"}},
        ExpansionCase{"Convert", CliCommand::Convert, false, {"A.MP3"}},
        ExpansionCase{"ConvertRecursive", CliCommand::Convert, true, {"A.MP3", "sub.mp3/k.Mp3"}},
        ExpansionCase{"EncodeRecursive", CliCommand::Encode, true, {"E.WAV", "d.wav", "sub.mp3/l.wav"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
