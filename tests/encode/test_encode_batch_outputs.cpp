// What the encoding batch does with outputs that exist already: the old file
// stays under its name while the encoder writes into a staging directory of
// its own and survives any run that does not finish or whose file fails the
// check; two sources of one name in one batch, or a file queued as a source,
// are never replaced unasked.
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "BoxTexts.h"
#include "Mp3Fixtures.h"
#include "ScriptedPrompter.h"
#include "test_encode_batch_bed.h"

#include "encode/EncodeProgressWindow.h"
#include "files/core/StagingDirectory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Kind = ScriptedPrompter::Kind;

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the Plugger stand-in by a script ($1 source, $2 output).
void ScriptedPlugger(EncodeTestBed &bed, const QByteArray &script)
{
    // The real stand-in stays at hand as plugger.exe.real for a script to run.
    const QString program = bed.startDir + QStringLiteral("encoder/plugger.exe");
    QFile::remove(program + QStringLiteral(".real"));
    ASSERT_TRUE(QFile::rename(program, program + QStringLiteral(".real")));
    ASSERT_TRUE(fixtures::WriteBytes(program, "#!/bin/sh\n" + script + "\n"));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
}

// Presses Cancel in the progress window once its bar has moved.
void CancelWhenTheBarMoves(QTimer &timer)
{
    QObject::connect(&timer, &QTimer::timeout, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<EncodeProgressWindow *>(widget);
            if (form && form->isVisible() && !form->finished() && form->panel().bar->value() > 0)
                form->panel().cancel->click();
        }
    });
    timer.start(2);
}

enum class Ending { Fails, Crashes, Cancelled, Rejected };

struct ReplaceCase {
    const char *name;
    bool alwaysOverwrite; // else the question is answered Yes
    Ending ending;
};

void PrintTo(const ReplaceCase &c, std::ostream *out)
{
    *out << c.name;
}

class ReplacedOutput : public ::testing::TestWithParam<ReplaceCase> {};

// The encoder writes part of the new file over the old name and then does not
// finish: the old file is back, byte for byte, and nothing else is left.
TEST_P(ReplacedOutput, SurvivesARunThatDoesNotFinish)
{
    const ReplaceCase &c = GetParam();
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.alwaysOverwrite = c.alwaysOverwrite;
    bed.settings.deleteSource = true;
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.2);
    const QString out = bed.settings.outputDir + QStringLiteral("a.mp3");
    const QByteArray old = fixtures::EncodeMp3(0.2);
    ASSERT_TRUE(fixtures::WriteBytes(out, old));
    switch (c.ending) {
    case Ending::Fails:
        ScriptedPlugger(bed, "printf 'partial' > \"$2\"; echo 'disk full'; exit 3");
        break;
    case Ending::Crashes:
        ScriptedPlugger(bed, "printf 'partial' > \"$2\"; kill -SEGV $$");
        break;
    case Ending::Cancelled:
        ScriptedPlugger(bed, "printf 'partial' > \"$2\"; echo 'FRAMES 1/9 [11%]'; sleep 30");
        break;
    case Ending::Rejected:
        // A whole, valid file, but of another bitrate than asked.
        ScriptedPlugger(bed, "exec \"$0.real\" \"$1\" \"$2\" -b 32 -z");
        break;
    }
    bed.queue(source);
    boxes.answerConfirm(true);
    QTimer canceller;
    if (c.ending == Ending::Cancelled)
        CancelWhenTheBarMoves(canceller);
    // While the failure's box shows, the old file is there under its name.
    QByteArray atTheBox = "no box";
    boxes.onBox([&](const ScriptedPrompter::Box &box) {
        if (box.kind == Kind::Error)
            atTheBox = Bytes(out);
    });

    bed.run();

    EXPECT_EQ(boxes.texts(Kind::Confirm).size(), c.alwaysOverwrite ? 0 : 1);
    EXPECT_EQ(boxes.texts(Kind::Information), QStringList{QStringLiteral("Encoding Canceled")});
    if (c.ending != Ending::Cancelled) {
        EXPECT_EQ(atTheBox, old);
    }
    EXPECT_EQ(Bytes(out), old);
    EXPECT_EQ(QDir(bed.settings.outputDir)
                  .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.mp3")});
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(bed.jobs.fullPaths(), QStringList{source});
    EXPECT_EQ(bed.tags.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplacedOutput,
                         ::testing::Values(ReplaceCase{"YesThenFails", false, Ending::Fails},
                                           ReplaceCase{"YesThenCrashes", false, Ending::Crashes},
                                           ReplaceCase{"YesThenCancelled", false, Ending::Cancelled},
                                           ReplaceCase{"AlwaysThenFails", true, Ending::Fails},
                                           ReplaceCase{"AlwaysThenCancelled", true, Ending::Cancelled},
                                           ReplaceCase{"AlwaysThenRejected", true, Ending::Rejected},
                                           ReplaceCase{"YesThenRejected", false, Ending::Rejected}),
                         [](const auto &info) { return std::string(info.param.name); });

// While the encoder writes, the old file stays under its name: the encoder
// is given a file of the final name in a private staging directory beside
// it, which goes once the new file has taken the final name.
TEST(EncodeBatchOutputs, TheOldFileStaysUnderItsNameWhileTheEncoderWritesIntoItsStagingDirectory)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.2);
    const QString out = bed.settings.outputDir + QStringLiteral("a.mp3");
    ASSERT_TRUE(fixtures::WriteBytes(out, "old"));
    const QString seen = bed.scratch.path() + QStringLiteral("/seen");
    // The stand-in notes where it writes and what the final name holds then.
    ScriptedPlugger(bed,
                    "{ echo \"$2\"; cat \"$(dirname \"$(dirname \"$2\")\")/a.mp3\"; } > '" + seen.toUtf8()
                        + "'; exec \"$0.real\" \"$@\"");
    bed.queue(source);
    boxes.answerConfirm(true);

    bed.run();

    EXPECT_EQ(boxes.texts(Kind::Information), QStringList{QStringLiteral("Encoding Done")});
    const QList<QByteArray> lines = Bytes(seen).split('\n');
    ASSERT_GE(lines.size(), 2);
    const QFileInfo staged(QString::fromUtf8(lines.at(0)));
    EXPECT_EQ(staged.fileName(), QStringLiteral("a.mp3"));
    EXPECT_TRUE(staged.dir().dirName().startsWith(StagingDirectory::NamePrefix)) << lines.at(0).toStdString();
    EXPECT_EQ(QFileInfo(staged.path()).path(), QDir(bed.settings.outputDir).absolutePath());
    EXPECT_EQ(lines.at(1), QByteArray("old"));
    const QByteArray written = Bytes(out);
    EXPECT_NE(written.left(3), QByteArray("old"));
    EXPECT_TRUE(written.right(128).startsWith("TAG"));
    EXPECT_EQ(QDir(bed.settings.outputDir)
                  .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.mp3")});
}

// A file queued as a source on another page is asked about even with
// "Always overwrite"; No leaves it as it was, its tag included, and the
// entry's pending tags are dropped.
TEST(EncodeBatchOutputs, AFileQueuedAsASourceIsAskedAboutEvenWhenAlwaysOverwriting)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.alwaysOverwrite = true;
    const QString out = bed.settings.outputDir + QStringLiteral("song.mp3");
    const QByteArray queued = fixtures::EncodeMp3(0.4) + QByteArray("TAG") + QByteArray(125, 'q');
    ASSERT_TRUE(fixtures::WriteBytes(out, queued));
    // Queued under another spelling of its path.
    bed.otherQueued = {bed.settings.outputDir + QStringLiteral("./song.mp3")};
    const QString source = bed.wav(QStringLiteral("in/song.wav"), 0.2);
    bed.queue(source);
    boxes.answerConfirm(false);

    bed.run();

    EXPECT_EQ(boxes.texts(), (QStringList{OverwriteQuestion(out), QStringLiteral("Encoding Done")}));
    EXPECT_EQ(Bytes(out), queued);
    EXPECT_TRUE(bed.jobs.isEmpty());
    EXPECT_EQ(bed.tags.count(), 0);
    EXPECT_TRUE(bed.tagWrites.isEmpty());
    EXPECT_EQ(bed.tagDrops, 1);
}

// Two queued sources of one name: the second one's output is the first one's
// result, so it is asked about even with "Always overwrite"; No keeps the
// first result with its own tag.
TEST(EncodeBatchOutputs, ASecondSourceOfTheSameNameIsAskedAboutEvenWhenAlwaysOverwriting)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.alwaysOverwrite = true;
    const QString out = bed.settings.outputDir + QStringLiteral("song.mp3");
    ASSERT_TRUE(fixtures::WriteBytes(out, "from an earlier run"));
    const QString first = bed.wav(QStringLiteral("one/song.wav"), 0.3);
    const QString second = bed.wav(QStringLiteral("two/song.wav"), 0.6);
    bed.queue(first);
    bed.queue(second);
    bed.tags[1].title = "second title";
    boxes.answerConfirm(false);

    bed.run();

    EXPECT_EQ(boxes.texts(), (QStringList{OverwriteQuestion(out), QStringLiteral("Encoding Done")}));
    const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(out);
    ASSERT_TRUE(audio.ok);
    EXPECT_NEAR(audio.seconds(), 0.3, 0.1);
    const QByteArray bytes = Bytes(out);
    EXPECT_TRUE(bytes.right(128).mid(3).startsWith("song"));
    EXPECT_TRUE(bed.jobs.isEmpty());
    EXPECT_EQ(bed.tags.count(), 0);
    EXPECT_EQ(bed.tagDrops, 1);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
}

TEST(EncodeBatchOutputs, ASecondSourceOfTheSameNameReplacesTheFirstResultAfterYes)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    bed.settings.alwaysOverwrite = true;
    const QString out = bed.settings.outputDir + QStringLiteral("song.mp3");
    bed.queue(bed.wav(QStringLiteral("one/song.wav"), 0.3));
    bed.queue(bed.wav(QStringLiteral("two/song.wav"), 0.6));
    boxes.answerConfirm(true);

    bed.run();

    EXPECT_EQ(boxes.texts(Kind::Confirm).size(), 1);
    EXPECT_EQ(boxes.texts(Kind::Information), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_NEAR(fixtures::DecodeMpeg(out).seconds(), 0.6, 0.1);
    EXPECT_EQ(bed.tagWrites.size(), 2);
}

} // namespace
