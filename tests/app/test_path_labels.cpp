/*
 * Checks that each label showing a path in the configure page, the encode progress window and the
 * tag editor keeps the whole path as its text, accessible name and tool tip. It also checks that
 * the label paints a middle-elided form that fits inside it, and that the window and its buttons
 * stay on the screen. Each LabelCase carries a factory that builds and shows one window with the
 * path set, and returns the window with its label in a Shown. The parameterised test runs all
 * seven cases with paths of 160 and about 1000 characters. A last test checks that a short path is
 * painted unchanged.
 */
#include "QtPrinting.h"

#include "app/ConfigurePage.h"
#include "encode/EncodeProgressWindow.h"
#include "tags/TagEditor.h"
#include "tags/core/PendingTagSet.h"
#include "ui/PathLabel.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A path far wider than any of these windows: 160 characters and more.
QString LongPath(int length)
{
    QString path = QStringLiteral("/start of path");
    const QString tail = QStringLiteral("/Tom & <i>Jerry</i> end.wav");
    // Segments of 17 characters are added until the total reaches the asked length, so the result
    // is the shortest such path at least that long. The start (14) plus the tail (27) is 41, so
    // 160 takes seven segments and comes out at exactly 160, while 1000 takes 57 and gives 1010.
    while (path.size() + tail.size() < length)
        path += QStringLiteral("/Music Collection");
    return path + tail;
}

// One window showing a path in one of its labels.
struct Shown {
    std::unique_ptr<QWidget> window;
    // Points into window, which owns it, so it is valid only while window lives.
    QLabel *label = nullptr;
};

struct LabelCase {
    const char *name;
    const char *role; // what the value is, for a screen reader
    // Builds, fills and shows the window; the test keeps the returned Shown alive for all its
    // checks.
    std::function<Shown(const QString &path)> show;
    // Lets GoogleTest print a case by its name instead of its raw bytes.
    friend void PrintTo(const LabelCase &c, std::ostream *out) { *out << c.name; }
};

Shown ConfigureField(QLabel *ConfigurePage::*field, const QString &path)
{
    auto page = std::make_unique<ConfigurePage>();
    // The pointer-to-member picks which of the page's label pointers to use, so one helper serves
    // the four directory fields.
    QLabel *label = page.get()->*field;
    // The text is set before show, so the window's first layout already has the long path.
    label->setText(path);
    page->show();
    return {std::move(page), label};
}

Shown EncFormLabel(PathLabel *RunProgressPanel::*field, const QString &path)
{
    auto form = std::make_unique<EncodeProgressWindow>();
    QLabel *label = form->panel().*field;
    label->setText(path);
    // Sizes the window to its layout with the long path in it, which is what the screen-width
    // check afterwards judges.
    form->adjustSize();
    form->show();
    return {std::move(form), label};
}

Shown TagFormFileName(const QString &path)
{
    // Static, so the set outlives the returned window; it is reset on each call so only this
    // case's two entries are in it.
    static PendingTagSet set;
    set = PendingTagSet();
    set.append({path, "album", "artist", "title", "comment", 12, "1999"});
    set.append({path + QStringLiteral(".second"), {}, {}, {}, {}, 0, {}});
    auto form = std::make_unique<TagEditor>();
    // Edits the first entry, whose file name is the long path.
    EXPECT_TRUE(form->beginEdit(set, 0));
    form->show();
    // Found by object name; null if no such child exists, which the test's assertion reports.
    QLabel *label = form->findChild<QLabel *>(QStringLiteral("MP3Filename"));
    return {std::move(form), label};
}

class PathLabels : public ::testing::TestWithParam<std::tuple<LabelCase, int>> {
protected:
    // QToolTip is application-wide, so the tool tip one case showed is hidden before the next case
    // reads QToolTip::text().
    void TearDown() override { QToolTip::hideText(); }
};

} // namespace

// A label showing a path keeps the whole path as its text (what the program
// reads and a screen reader reads), elides it in the middle when it is wider
// than the label, shows it whole as its tool tip, and never makes its window
// wider than the screen.
TEST_P(PathLabels, ElideInTheMiddleAndReadWhole)
{
    const LabelCase &c = std::get<0>(GetParam());
    const QString path = LongPath(std::get<1>(GetParam()));
    Shown shown = c.show(path);
    QLabel *label = shown.label;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), path);

    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), path);
    EXPECT_EQ(access->text(QAccessible::Description), QString::fromUtf8(c.role));

    const QRect screen = shown.window->screen()->availableGeometry();
    // The whole frame, title bar and borders included, must fit the available width.
    EXPECT_LE(shown.window->frameGeometry().width(), screen.width());
    // Every button ("Next >", "Cancel", "Choose") is on the screen.
    for (QPushButton *button : shown.window->findChildren<QPushButton *>()) {
        // The top-left corner mapped to global coordinates, plus the widget size, gives the
        // button's rectangle on the screen.
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(screen.contains(onScreen)) << button->text().toStdString();
    }

    // Null when the label is a plain QLabel, so this also checks that each window uses PathLabel.
    auto *pathLabel = qobject_cast<PathLabel *>(label);
    ASSERT_NE(pathLabel, nullptr);
    const QString painted = pathLabel->shownText();
    EXPECT_TRUE(painted.startsWith(QStringLiteral("/sta"))) << painted.toStdString();
    EXPECT_TRUE(painted.endsWith(QStringLiteral("end.wav"))) << painted.toStdString();
    // U+2026, the Unicode horizontal ellipsis, marks where the middle was cut.
    EXPECT_TRUE(painted.contains(QChar(0x2026))) << painted.toStdString();
    // The painted form must fit the width inside the label's margins.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(painted), label->contentsRect().width());

    const QPoint at(3, 3);
    // A tool-tip help event at a point inside the label, with its global position, as the window
    // system delivers it when the mouse rests there.
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    QCoreApplication::sendEvent(label, &help);
    EXPECT_EQ(label->toolTip(), path);
    EXPECT_EQ(QToolTip::text(), path);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PathLabels,
    ::testing::Combine(
        ::testing::Values(
            LabelCase{"EncoderOutput", "Encoder output directory",
                      [](const QString &p) { return ConfigureField(&ConfigurePage::encout, p); }},
            LabelCase{"DecoderOutput", "Decoder output directory",
                      [](const QString &p) { return ConfigureField(&ConfigurePage::decout, p); }},
            LabelCase{"ConverterTemporary", "Converter temporary directory",
                      [](const QString &p) { return ConfigureField(&ConfigurePage::convtmpdir, p); }},
            LabelCase{"ConverterOutput", "Converter output directory",
                      [](const QString &p) { return ConfigureField(&ConfigurePage::convout, p); }},
            LabelCase{"EncodingSource", "Source file",
                      [](const QString &p) { return EncFormLabel(&RunProgressPanel::source, p); }},
            LabelCase{"EncodingTarget", "Target file",
                      [](const QString &p) { return EncFormLabel(&RunProgressPanel::target, p); }},
            LabelCase{"TagEditorFileName", "File name", [](const QString &p) { return TagFormFileName(p); }}),
        ::testing::Values(160, 1000)),
    [](const ::testing::TestParamInfo<std::tuple<LabelCase, int>> &info) {
        // Names each instance after its case and path length, such as EncoderOutput_160.
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
    });

// A short path is shown whole.
TEST(PathLabel, AShortPathIsShownWhole)
{
    ConfigurePage page;
    page.encout->setText(QStringLiteral("/tmp/"));
    page.show();
    auto *label = qobject_cast<PathLabel *>(page.encout);
    ASSERT_NE(label, nullptr);
    // The path fits, so no elision takes place.
    EXPECT_EQ(label->shownText(), QStringLiteral("/tmp/"));
}
