// What the encoding batch does with outputs that exist already: the old file
// is kept aside while the encoder runs and survives any run that does not
// finish; an aside file left behind is put back; two sources of one name in
// one batch never replace each other's output unasked.
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "Mp3Fixtures.h"
#include "ScriptedPrompter.h"
#include "test_encode_batch_bed.h"

#include "encode/EncForm.h"
#include "encode/core/OutputAside.h"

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
            auto *form = qobject_cast<TEncForm *>(widget);
            if (form && form->isVisible() && !form->finished() && form->EncProgress->value() > 0)
                form->EncCancel->click();
        }
    });
    timer.start(2);
}

enum class Ending { Fails, Crashes, Cancelled };

struct ReplaceCase {
    const char *name;
    bool alwaysOverwrite;   // else the question is answered Yes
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
    }
    bed.queue(source);
    boxes.answerConfirm(true);
    QTimer canceller;
    if (c.ending == Ending::Cancelled)
        CancelWhenTheBarMoves(canceller);

    bed.run();

    EXPECT_EQ(boxes.texts(Kind::Confirm).size(), c.alwaysOverwrite ? 0 : 1);
    EXPECT_EQ(boxes.texts(Kind::Information), QStringList{QStringLiteral("Encoding Canceled")});
    EXPECT_EQ(Bytes(out), old);
    EXPECT_FALSE(QFileInfo::exists(AsideNameFor(out)));
    EXPECT_EQ(QDir(bed.settings.outputDir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.mp3")});
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(bed.jobs.fullPaths(), QStringList{source});
    EXPECT_EQ(bed.tags.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacedOutput,
    ::testing::Values(ReplaceCase{"YesThenFails", false, Ending::Fails},
                      ReplaceCase{"YesThenCrashes", false, Ending::Crashes},
                      ReplaceCase{"YesThenCancelled", false, Ending::Cancelled},
                      ReplaceCase{"AlwaysThenFails", true, Ending::Fails},
                      ReplaceCase{"AlwaysThenCancelled", true, Ending::Cancelled}),
    [](const auto &info) { return std::string(info.param.name); });

// While the encoder writes, the old file lies aside under its hidden name; it
// goes once the new file is complete.
TEST(EncodeBatchOutputs, TheOldFileLiesAsideDuringTheRunAndGoesAfterIt)
{
    ScriptedPrompter boxes;
    EncodeTestBed bed;
    const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.2);
    const QString out = bed.settings.outputDir + QStringLiteral("a.mp3");
    ASSERT_TRUE(fixtures::WriteBytes(out, "old"));
    const QString seen = bed.scratch.path() + QStringLiteral("/seen");
    // The stand-in notes what lies in the output directory when it starts.
    ScriptedPlugger(bed, "ls -A \"$(dirname \"$2\")\" > '" + seen.toUtf8() + "'; exec \"$0.real\" \"$@\"");
    bed.queue(source);
    boxes.answerConfirm(true);

    bed.run();

    EXPECT_EQ(boxes.texts(Kind::Information), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_EQ(Bytes(seen), QByteArray(".a.mp3.tonewright-aside\n"));
    const QByteArray written = Bytes(out);
    EXPECT_NE(written.left(3), QByteArray("old"));
    EXPECT_TRUE(written.right(128).startsWith("TAG"));
    EXPECT_EQ(QDir(bed.settings.outputDir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.mp3")});
}

// A run that never came back (the program ended during it) left the old file
// aside and a partial one under the output's name: the next run puts the old
// one back before it asks, and keeps it through a failed run.
TEST(EncodeBatchOutputs, AnAsideFileLeftBehindIsPutBackNeverDeleted)
{
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "Yes" : "No");
        ScriptedPrompter boxes;
        EncodeTestBed bed;
        const QString source = bed.wav(QStringLiteral("in/a.wav"), 0.2);
        const QString out = bed.settings.outputDir + QStringLiteral("a.mp3");
        ASSERT_TRUE(fixtures::WriteBytes(AsideNameFor(out), "the old song"));
        ASSERT_TRUE(fixtures::WriteBytes(out, "part of a new one"));
        ScriptedPlugger(bed, "printf 'partial' > \"$2\"; exit 2");
        bed.queue(source);
        boxes.answerConfirm(overwrite);

        bed.run();

        EXPECT_EQ(boxes.texts(Kind::Confirm),
                  QStringList{QStringLiteral("The file ") + out + QStringLiteral(" exists\rDo you want to overwrite ?")});
        EXPECT_FALSE(QFileInfo::exists(AsideNameFor(out)));
        // No keeps the old file as the file of this entry: it takes the tag.
        EXPECT_TRUE(Bytes(out).startsWith("the old song"));
        EXPECT_EQ(Bytes(out).size(), overwrite ? 12 : 12 + 128);
    }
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

    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("The file ") + out
                                              + QStringLiteral(" exists\rDo you want to overwrite ?"),
                                          QStringLiteral("Encoding Done")}));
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
