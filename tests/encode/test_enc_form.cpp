#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "Mp3Fixtures.h"
#include "ScriptedPrompter.h"

#include "encode/EncForm.h"
#include "encode/core/ConsoleRunner.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An executable shell script standing in for an encoder.
QString Script(const QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("enc.sh"));
    EXPECT_TRUE(fixtures::WriteBytes(path, "#!/bin/sh\n" + body + "\n"));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

void Prepare(TEncForm &form, const QString &program, const QString &out)
{
    form.SourceFile = QStringLiteral("/music/a.wav");
    form.OutputFile = out;
    form.encinfile->setText(form.SourceFile);
    form.encoutfile->setText(out);
    form.EncStart->Application = program + QLatin1Char(' ');
    form.EncStart->Command = QString();
    form.EncStart->Arguments = {};
}

TEST(EncForm, LooksAsDescribed)
{
    TEncForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Encoding..."));
    EXPECT_EQ(form.GroupBox1->title(), QStringLiteral("Source : "));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Encoding:"));
    EXPECT_EQ(form.GroupBox2->title(), QStringLiteral("Output : "));
    EXPECT_EQ(form.Label3->text(), QStringLiteral("Target:"));
    EXPECT_EQ(form.EncCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form.EncProgress->minimum(), 0);
    EXPECT_EQ(form.EncProgress->maximum(), 100);
    EXPECT_EQ(form.EncProgress->value(), 0);
    EXPECT_FALSE(form.EncProgress->accessibleName().isEmpty());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST(EncForm, PathLabelsShowTheirWholeTextAsToolTip)
{
    TEncForm form;
    const QString longPath = QStringLiteral("/a/very/long/path/").repeated(10) + QStringLiteral("x.wav");
    form.encinfile->setText(longPath);
    form.encoutfile->setText(longPath + QStringLiteral(".mp3"));
    form.show();
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(form.encinfile, &move);
    QCoreApplication::sendEvent(form.encoutfile, &move);
    EXPECT_EQ(form.encinfile->toolTip(), longPath);
    EXPECT_EQ(form.encoutfile->toolTip(), longPath + QStringLiteral(".mp3"));
}

TEST(EncForm, OnlyTheEndOfTheRunClosesTheWindowAndCancelStopsTheEncoder)
{
    ScriptedPrompter boxes;
    QTemporaryDir dir;
    TEncForm form;
    Prepare(form, Script(dir, "echo working; sleep 30"), dir.filePath(QStringLiteral("a.mp3")));
    form.RunKind = EncoderKind::Plugger;
    bool refusedClose = false;
    int cancels = 0;
    QTimer::singleShot(200, &form, [&] {
        QCloseEvent close;
        QCoreApplication::sendEvent(&form, &close);
        form.reject();
        refusedClose = form.isVisible() && !close.isAccepted();
        form.EncCancel->click();
        form.EncCancel->click(); // a second press changes nothing further
        cancels = 2;
    });
    QElapsedTimer clock;
    clock.start();
    form.StartAndWait();

    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(refusedClose);
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(form.finished());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.outcome().outcome, RunOutcome::Cancelled);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(EncForm, ErrorLineIsShownAndNoFurtherBoxFollows)
{
    ScriptedPrompter boxes;
    QTemporaryDir dir;
    TEncForm form;
    // The encoder reports its failure itself, then ends without an output file.
    Prepare(form, Script(dir, "echo 'STATUS: 47  x'; echo 'ERROR: cannot read it'; exit 1"),
            dir.filePath(QStringLiteral("a.mp3")));
    form.RunKind = EncoderKind::BladeEnc;
    form.StartAndWait();

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("ERROR: cannot read it")});
    EXPECT_EQ(form.outcome().outcome, RunOutcome::Failed);
    EXPECT_EQ(form.outcome().reason, QStringLiteral("ERROR: cannot read it"));
    EXPECT_EQ(form.EncProgress->maximum(), 100);
    EXPECT_EQ(form.EncProgress->value(), 47);
    EXPECT_EQ(form.lastLine(), QStringLiteral("ERROR: cannot read it"));
}

TEST(EncForm, Mf98EncLinesMoveTheBarInKibibytesOfTheSource)
{
    ScriptedPrompter boxes;
    QTemporaryDir dir;
    TEncForm form;
    const QString out = dir.filePath(QStringLiteral("a.mp3"));
    Prepare(form,
            Script(dir,
                   "echo 'Read in 5242880 bytes'; echo 'Encoding in progress'; : > \"" + out.toUtf8() + "\""),
            out);
    form.RunKind = EncoderKind::Mf98Enc;
    form.SourceSizeKB = 10240;
    form.StartAndWait();

    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(form.outcome().outcome, RunOutcome::Done);
    EXPECT_EQ(form.EncProgress->maximum(), 10240);
    EXPECT_EQ(form.EncProgress->value(), 5120);
}

// The check of a finished encoder's output runs while the window stays open,
// and Cancel still answers then: the run ends as cancelled, with no box.
TEST(EncForm, CancelDuringTheOutputCheckCancelsTheRun)
{
    ScriptedPrompter boxes;
    QTemporaryDir dir;
    const QString long_mp3 = dir.filePath(QStringLiteral("long.mp3"));
    const QString piece = dir.filePath(QStringLiteral("piece.mp3"));
    ASSERT_TRUE(fixtures::WriteMp3(piece, 10.0, {3, 2, 44100, 128, false}));
    ASSERT_TRUE(fixtures::WriteRepeatedMp3(long_mp3, piece, 60)); // ten minutes
    const QString source = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 1.0)); // never reached: the check is called off
    const QString out = dir.filePath(QStringLiteral("a.mp3"));
    TEncForm form;
    Prepare(form, Script(dir, "cp '" + long_mp3.toUtf8() + "' '" + out.toUtf8() + "'"), out);
    form.SourceFile = source;
    form.RunKind = EncoderKind::Plugger;
    form.Expected = ExpectedOutput(EncoderKind::Plugger, QStringLiteral("Stereo"),
                                   QStringLiteral("128 Kbit/s"), QStringLiteral("Layer III"));
    bool sawCheckInAnOpenWindow = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form.checking() && form.isVisible() && !sawCheckInAnOpenWindow) {
            sawCheckInAnOpenWindow = true;
            form.EncCancel->click();
        }
    });
    poll.start();
    form.StartAndWait();

    EXPECT_TRUE(sawCheckInAnOpenWindow);
    EXPECT_TRUE(form.finished());
    EXPECT_FALSE(form.checking());
    EXPECT_EQ(form.outcome().outcome, RunOutcome::Cancelled);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

// Without Cancel the same window gives the check's verdict: one box, Failed.
TEST(EncForm, AnOutputThatFailsTheCheckFailsTheRunWithOneBox)
{
    ScriptedPrompter boxes;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 2.0));
    const QString made = dir.filePath(QStringLiteral("made.mp3"));
    ASSERT_TRUE(fixtures::WriteMp3(made, 2.0, {3, 2, 44100, 160, true}));
    const QString out = dir.filePath(QStringLiteral("a.mp3"));
    TEncForm form;
    Prepare(form, Script(dir, "cp '" + made.toUtf8() + "' '" + out.toUtf8() + "'"), out);
    form.SourceFile = source;
    form.RunKind = EncoderKind::Plugger;
    form.Expected = ExpectedOutput(EncoderKind::Plugger, QStringLiteral("Stereo"),
                                   QStringLiteral("320 Kbit/s"), QStringLiteral("Layer III"));
    form.StartAndWait();

    const QString reason = QStringLiteral("the encoder wrote 160 kbit/s where 320 kbit/s were asked");
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Error while encoding\r") + source + QStringLiteral(": ") + reason});
    EXPECT_EQ(form.outcome().outcome, RunOutcome::Failed);
    EXPECT_EQ(form.outcome().reason, reason);
}

struct BarCase {
    const char *name;
    EncoderKind kind;
    qint64 sourceSizeKB;
    std::vector<const char *> lines;
    int maximum;
    int value;
};

void PrintTo(const BarCase &c, std::ostream *out)
{
    *out << c.name;
}

class EncFormBar : public ::testing::TestWithParam<BarCase> {};

// A number beyond the bar's range shows as the nearest end of the bar.
TEST_P(EncFormBar, LinesSetTheBar)
{
    const BarCase &c = GetParam();
    ScriptedPrompter boxes;
    TEncForm form;
    form.RunKind = c.kind;
    form.SourceSizeKB = c.sourceSizeKB;
    for (const char *line : c.lines)
        form.EncStartLine(QString::fromUtf8(line));
    EXPECT_EQ(form.EncProgress->maximum(), c.maximum);
    EXPECT_EQ(form.EncProgress->value(), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncFormBar,
    ::testing::Values(
        BarCase{"BladeEncStatus", EncoderKind::BladeEnc, 0, {"STATUS:  47  "}, 100, 47},
        BarCase{"BladeEncAbove", EncoderKind::BladeEnc, 0, {"STATUS:  47  ", "STATUS: 150  "}, 100, 100},
        BarCase{"BladeEncBelow", EncoderKind::BladeEnc, 0, {"STATUS:  47  ", "STATUS:  -5  "}, 100, 0},
        BarCase{
            "BladeEncInvalidKeeps", EncoderKind::BladeEnc, 0, {"STATUS:  47  ", "Status: 48% done"}, 100, 47},
        BarCase{"PluggerFrames", EncoderKind::Plugger, 0, {"FRAMES 1/2 [ 7%]"}, 100, 7},
        BarCase{"Mf98EncHalf", EncoderKind::Mf98Enc, 10240, {"Read in 5242880 bytes"}, 10240, 5120},
        BarCase{"Mf98EncBeyondTheSource",
                EncoderKind::Mf98Enc,
                10,
                {"Read in 5120 bytes", "Read in 12288 bytes"},
                10,
                10}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
