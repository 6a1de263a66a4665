/*
 * Tests the encoding progress window both on its own and while it follows an EncodeRun whose
 * encoder is a shell script. The first two tests check a bare window's fixed texts, bar range,
 * title-bar flags and path tooltips. The third starts an encoder that sleeps, so only Cancel can
 * end the run, and checks from inside the run that the window is modal and will not close. The
 * parameterised suite has the script print chosen lines and reads the bar's range and value once
 * the run is over.
 */
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "EncodeRunFixtures.h"

#include "encode/EncodeProgressWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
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

TEST(EncForm, LooksAsDescribed)
{
    EncodeProgressWindow form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Encoding..."));
    EXPECT_EQ(form.panel().sourceGroup->title(), QStringLiteral("Source : "));
    EXPECT_EQ(form.panel().stageLabel->text(), QStringLiteral("Encoding:"));
    EXPECT_EQ(form.panel().outputGroup->title(), QStringLiteral("Output : "));
    EXPECT_EQ(form.panel().targetLabel->text(), QStringLiteral("Target:"));
    EXPECT_EQ(form.panel().cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form.panel().bar->minimum(), 0);
    EXPECT_EQ(form.panel().bar->maximum(), 100);
    EXPECT_EQ(form.panel().bar->value(), 0);
    EXPECT_FALSE(form.panel().bar->accessibleName().isEmpty());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST(EncForm, PathLabelsShowTheirWholeTextAsToolTip)
{
    EncodeProgressWindow form;
    // The 18-character prefix repeated ten times plus "x.wav" gives a 185-character path.
    const QString longPath = QStringLiteral("/a/very/long/path/").repeated(10) + QStringLiteral("x.wav");
    form.panel().source->setText(longPath);
    form.panel().target->setText(longPath + QStringLiteral(".mp3"));
    form.show();
    // A mouse move at (3, 3) is sent to each label before the tooltips are read; each tooltip must
    // then equal the whole text set on its label.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(form.panel().source, &move);
    QCoreApplication::sendEvent(form.panel().target, &move);
    EXPECT_EQ(form.panel().source->toolTip(), longPath);
    EXPECT_EQ(form.panel().target->toolTip(), longPath + QStringLiteral(".mp3"));
}

// The window shows the run's files, opens when the encoder starts, closes at
// the end of the run only; its Cancel cancels the run.
TEST(EncForm, OnlyTheEndOfTheRunClosesTheWindowAndCancelStopsTheEncoder)
{
    RecordingQuestions questions;
    QTemporaryDir dir;
    const QString startDir = dir.filePath(QStringLiteral("start/"));
    const QString source = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 1.0));
    // The script prints one line and then sleeps 600 seconds, so the encoder cannot finish on its
    // own while the test runs; the run ends only through the Cancel press below.
    WriteScriptEncoder(startDir, EncoderKind::Plugger, "echo working; sleep 600");
    const QString outputDir = dir.filePath(QStringLiteral("out/"));
    QDir().mkpath(outputDir);
    EncodeRun run(source, outputDir, SettingsFor(EncoderKind::Plugger, outputDir), startDir, questions);
    EncodeProgressWindow form;
    form.follow(&run);
    EXPECT_EQ(form.panel().source->text(), source);
    EXPECT_EQ(form.panel().target->text(), outputDir + QStringLiteral("a.mp3"));
    EXPECT_FALSE(form.isVisible()); // until the encoder starts
    bool refusedClose = false;
    bool modal = false;
    // The zero-delay timer defers the checks until control is back in the event loop after
    // encoderStarting, when the window is expected to be shown and modal.
    QObject::connect(&run, &EncodeRun::encoderStarting, &form, [&] {
        QTimer::singleShot(0, &form, [&] {
            modal = QApplication::activeModalWidget() == &form;
            QCloseEvent close;
            QCoreApplication::sendEvent(&form, &close);
            form.reject();
            // refusedClose holds only if the form is still visible after both the close event and
            // reject(), and the close event was left unaccepted.
            refusedClose = form.isVisible() && !close.isAccepted();
            form.panel().cancel->click();
            form.panel().cancel->click(); // a second press changes nothing further
        });
    });

    // RunToEnd returns once the run is over; the Cancelled outcome shows that the click stopped
    // the sleeping encoder.
    EXPECT_EQ(RunToEnd(run).outcome, RunOutcome::Cancelled);

    EXPECT_TRUE(modal);
    EXPECT_TRUE(refusedClose);
    EXPECT_TRUE(form.finished());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(questions.told.isEmpty());
}

// One parameter set: the encoder kind, the source file's size in KB, the lines the script prints,
// and the bar maximum and value expected after the run.
struct BarCase {
    const char *name;
    EncoderKind kind;
    qint64 sourceSizeKB;
    std::vector<const char *> lines;
    int maximum;
    int value;
};

// gtest prints a parameter through PrintTo, so a failure names its case instead of dumping raw
// bytes.
void PrintTo(const BarCase &c, std::ostream *out)
{
    *out << c.name;
}

class EncFormBar : public ::testing::TestWithParam<BarCase> {};

// The encoder's lines, read by its rule, move the window's bar; a number
// beyond the bar's range shows as the nearest end of the bar.
TEST_P(EncFormBar, LinesSetTheBar)
{
    const BarCase &c = GetParam();
    RecordingQuestions questions;
    QTemporaryDir dir;
    const QString startDir = dir.filePath(QStringLiteral("start/"));
    QByteArray script;
    for (const char *line : c.lines)
        script += QByteArray("echo '") + line + "'; ";
    WriteScriptEncoder(startDir, c.kind, script + "exit 1");
    // Only the source's length matters to the bar of an Mf98Enc run.
    const QString source = dir.filePath(QStringLiteral("a.wav"));
    QFile file(source);
    // The source is an empty file resized to sourceSizeKB * 1024 bytes, e.g. 10240 KB gives
    // 10485760 bytes.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(c.sourceSizeKB * 1024));
    file.close();
    const QString outputDir = dir.path() + QLatin1Char('/');
    EncodeRun run(source, outputDir, SettingsFor(c.kind, outputDir), startDir, questions);
    EncodeProgressWindow form;
    form.follow(&run, false);

    RunToEnd(run);

    EXPECT_EQ(form.panel().bar->maximum(), c.maximum);
    EXPECT_EQ(form.panel().bar->value(), c.value);
}

// For BladeEnc, 150 shows as 100 and -5 as 0, and a line of another form such as "Status: 48%
// done" leaves 47 in place. For Mf98Enc the maximum is the source size in KB and the value is the
// bytes read / 1024: 5242880 / 1024 = 5120 of 10240, while 12288 bytes = 12 KB lies past a 10 KB
// source and shows as 10.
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
