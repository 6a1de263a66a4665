/*
 * Builds ConfigurePage widgets directly and checks their starting texts, items and states. A codec
 * choice rebuilds Mode, Bitrate and Layer by the CodecOptions rules. The leave-in-source box
 * enables the encoder's Choose button. Choose buttons go through a scripted DirectoryChooser.
 * Typed priority text selects a matching item, and the files-at-once spin box has a bounded range.
 * Each test builds its own page, and the one test that changes the current directory restores it.
 */
#include "ChooserScript.h"
#include "QtPrinting.h"

#include "app/ConfigurePage.h"
#include "files/core/PathHelpers.h"
#include "queues/DirectoryChooser.h"
#include "queues/DirectoryList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Collects item texts in order so a whole list can be compared in one expectation.
QStringList Items(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

TEST(ConfigurePage, StartsWithTheDesignTextsAndItems)
{
    ConfigurePage page;
    struct Case {
        QComboBox *box;
        bool editable;
        qsizetype items;
        QString text;
    };
    // The editable boxes start with a placeholder in their edit field while no item is chosen
    // (index -1). The two non-editable boxes show empty text. Item counts match the CodecOptions
    // lists, for example 13 design bitrates.
    const Case cases[] = {
        {page.Codec, true, 3, "Choose your codec"},
        {page.Mode, true, 4, "Output mode"},
        {page.Bitrate, true, 13, "Output bitrate"},
        {page.Layer, true, 3, "MPEG Layer"},
        {page.EncPrio, true, 7, "Choose Priority"},
        {page.DecPrio, false, 5, ""},
        {page.DecOpF, false, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        EXPECT_EQ(c.box->isEditable(), c.editable);
        EXPECT_EQ(c.box->count(), c.items);
        EXPECT_EQ(c.box->currentText(), c.text);
        EXPECT_EQ(c.box->currentIndex(), -1);
        EXPECT_TRUE(c.box->isEnabled());
    }
    EXPECT_EQ(page.Codec->itemText(2), "Plugger +   (c) Quessany");
    EXPECT_EQ(page.Bitrate->itemText(0), "  32 Kbit/s");
    EXPECT_EQ(page.Bitrate->itemText(6), "112 Kbit/s");
    EXPECT_EQ(Items(page.DecPrio), (QStringList{"Highest", "High", "Normal", "Low", "Lowest"}));

    const struct {
        QCheckBox *box;
        QString text;
    } checks[] = {{page.deletesource, "Delete source files after encoding"},
                  {page.EncAOW, "Always overwrite"},
                  {page.leavesource, "Leave in soure dir."},
                  {page.DecAOW, "Always overwrite"}};
    for (const auto &c : checks) {
        EXPECT_EQ(c.box->text(), c.text);
        EXPECT_FALSE(c.box->isChecked());
    }
    // Output labels start at the home directory and the temp label at the temp directory, each
    // with a trailing separator.
    const QString home = WithTrailingSeparator(QDir::homePath());
    EXPECT_EQ(page.encout->text(), home);
    EXPECT_EQ(page.decout->text(), home);
    EXPECT_EQ(page.convout->text(), home);
    EXPECT_EQ(page.convtmpdir->text(), WithTrailingSeparator(QDir::tempPath()));
    for (QPushButton *button : {page.encgetdir, page.decgetdir, page.convtmpbtn, page.convoutbtn}) {
        EXPECT_EQ(button->text(), "Choose");
        EXPECT_TRUE(button->isEnabled());
    }
    // Titles come from every group box on the page and are checked by containment, so other groups
    // do not fail the test.
    QStringList groups;
    for (const QGroupBox *group : page.findChildren<QGroupBox *>())
        groups.append(group->title());
    for (const char *title :
         {"Encoder : ", "Decoder : ", "Converter : ", "Output Directory : ", "Temp Decoder Dir : "})
        EXPECT_TRUE(groups.contains(title)) << title;
}

TEST(ConfigurePage, ChoosingACodecRebuildsModeBitrateAndLayer)
{
    const QString mf = "Mf98Enc   (c) Marrowfield";
    const QString blade = "BladeEnc   (c) Valtorren";
    const QString plugger = "Plugger +   (c) Quessany";
    struct Case {
        QString mode, bitrate, layer, codec;
        QString expectedMode, expectedBitrate;
        bool layerEnabled;
        int layerItems, bitrateItems, modeItems;
    };
    // For example, the second row has "Joint Stereo", which is not among the two modes, so it
    // falls to "Stereo", while "128 Kbit/s" is kept. In the last row " Mono " and "  40 Kbit/s"
    // are kept as typed. Every row ends with layer text "Layer III", even from empty.
    const Case cases[] = {
        {"Output mode", "Output bitrate", "MPEG Layer", mf, "Stereo", "  48 Kbit/s", true, 3, 12, 4},
        {"Output mode", "Output bitrate", "MPEG Layer", blade, "Stereo", "  32 Kbit/s", false, 0, 14, 2},
        {"Mono", "  32 Kbit/s", "Layer II", mf, "Mono", "  48 Kbit/s", true, 3, 12, 4},
        {"Joint Stereo", "128 Kbit/s", "Layer I", blade, "Stereo", "128 Kbit/s", false, 0, 14, 2},
        {"Dual Mono", " 128 Kbit/s", "Layer I", plugger, "Stereo", " 128 Kbit/s", false, 0, 14, 2},
        {" Mono ", "  40 Kbit/s", "", plugger, " Mono ", "  40 Kbit/s", false, 0, 14, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.codec + " " + c.mode + " " + c.bitrate).toStdString());
        ConfigurePage page;
        // Edit texts are set before the codec changes so the rebuild sees them as the remembered
        // values.
        page.Mode->setEditText(c.mode);
        page.Bitrate->setEditText(c.bitrate);
        page.Layer->setEditText(c.layer);
        page.Codec->setCurrentIndex(page.Codec->findText(c.codec));
        EXPECT_EQ(page.Mode->currentText(), c.expectedMode);
        EXPECT_EQ(page.Bitrate->currentText(), c.expectedBitrate);
        EXPECT_EQ(page.Layer->currentText(), "Layer III");
        EXPECT_EQ(page.Layer->isEnabled(), c.layerEnabled);
        EXPECT_EQ(page.Layer->count(), c.layerItems);
        EXPECT_EQ(page.Bitrate->count(), c.bitrateItems);
        EXPECT_EQ(page.Mode->count(), c.modeItems);
    }
}

TEST(ConfigurePage, ANearMissCodecTextChangesNothing)
{
    ConfigurePage page;
    page.Codec->setCurrentIndex(1); // BladeEnc: layer disabled, 14 bitrates
    page.Bitrate->setEditText("  40 Kbit/s");
    // Setting near-miss edit text leaves the layer state, the 14-item bitrate list and its text
    // untouched.
    for (const char *typed :
         {"BladeEnc  (c) Valtorren", "Mf98enc   (c) Marrowfield", "Mf98Enc   (c) Marrowfield "}) {
        page.Codec->setEditText(typed);
        EXPECT_EQ(page.Layer->isEnabled(), false) << typed;
        EXPECT_EQ(page.Bitrate->count(), 14) << typed;
        EXPECT_EQ(page.Bitrate->currentText(), "  40 Kbit/s") << typed;
    }
    // The exact text rebuilds even when typed rather than chosen. "  40 Kbit/s" is not among the
    // 12 rates, so the first one is shown.
    page.Codec->setEditText("Mf98Enc   (c) Marrowfield");
    EXPECT_TRUE(page.Layer->isEnabled());
    EXPECT_EQ(Items(page.Layer), (QStringList{"Layer I", "Layer II", "Layer III"}));
    EXPECT_EQ(page.Bitrate->currentText(), "  48 Kbit/s");
}

TEST(ConfigurePage, LeaveInSourceDisablesTheOutputChooseButton)
{
    ConfigurePage page;
    // Clicking checks the box. Unchecking with setChecked re-enables the button, so the page
    // follows the checked state, not only clicks.
    page.leavesource->click();
    EXPECT_FALSE(page.encgetdir->isEnabled());
    page.leavesource->setChecked(false);
    EXPECT_TRUE(page.encgetdir->isEnabled());
}

TEST(ConfigurePage, ChooseButtonsSetTheirLabelsOnOkOnly)
{
    QTemporaryDir temp;
    // Built from the resolved path so the expected label text has the same form as the directory
    // chosen under root.
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkdir("out dir"));
    // Each round changes the current directory to root; the saved one is restored at the end.
    const QString saved = QDir::currentPath();

    ConfigurePage page;
    const struct {
        QPushButton *button;
        QLabel *label;
    } cases[] = {{page.encgetdir, page.encout},
                 {page.decgetdir, page.decout},
                 {page.convtmpbtn, page.convtmpdir},
                 {page.convoutbtn, page.convout}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        const QString before = c.label->text();
        // Cancel runs first and must leave the earlier text. OK then sets the chosen directory,
        // whose name holds a space, with a trailing slash.
        for (bool ok : {false, true}) {
            ASSERT_TRUE(QDir::setCurrent(root));
            // The script acts on the next chooser that opens; ran() shows the button really opened
            // one.
            fixtures::NextChooser chooser([&, ok](DirectoryChooser &form) {
                ASSERT_TRUE(form.cdirlist->setDirectory(root + "/out dir"));
                (ok ? form.btnOK : form.btnCancel)->click();
            });
            c.button->click();
            EXPECT_TRUE(chooser.ran());
            EXPECT_EQ(c.label->text(), ok ? root + "/out dir/" : before);
        }
    }
    QDir::setCurrent(saved);
}

// Text typed into the editable priority box (without Enter) selects the item
// it equals, ignoring case; any other text selects nothing, so that the run
// reads "nothing chosen". The box keeps the text as typed.
struct TypedPriority {
    // Text typed as UTF-8 and the index it should select. PrintTo shows the text in quotes in
    // failure messages.
    const char *typed;
    int index;
    friend void PrintTo(const TypedPriority &c, std::ostream *out) { *out << '"' << c.typed << '"'; }
};

class TypedPriorityTest : public ::testing::TestWithParam<TypedPriority> {};

TEST_P(TypedPriorityTest, SelectsTheMatchingItemOrNothing)
{
    const TypedPriority &c = GetParam();
    // Starting with no choice, item 3 and item 6 shows the result depends only on the typed text.
    for (int before : {-1, 3, 6}) {
        SCOPED_TRACE(before);
        ConfigurePage page;
        page.EncPrio->setCurrentIndex(before);
        QLineEdit *edit = page.EncPrio->lineEdit();
        // Selecting all makes the typed keys replace whatever the edit held.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(page.EncPrio->currentIndex(), c.index);
        EXPECT_EQ(page.EncPrio->currentText(), QString::fromUtf8(c.typed));
        // The cursor ends after the last typed character, so the selection change does not move
        // it.
        EXPECT_EQ(edit->cursorPosition(), int(strlen(c.typed)));
    }
}

// "idle", "HIGHEST" and "timecritical" match ignoring case. "Idl", "Idle " with a trailing space,
// "High" (not itself an item), the placeholder and "3" select nothing.
INSTANTIATE_TEST_SUITE_P(Table, TypedPriorityTest,
                         ::testing::Values(TypedPriority{"Idle", 6}, TypedPriority{"idle", 6},
                                           TypedPriority{"HIGHEST", 1}, TypedPriority{"timecritical", 0},
                                           TypedPriority{"Normal", 3}, TypedPriority{"Idl", -1},
                                           TypedPriority{"Idle ", -1}, TypedPriority{"High", -1},
                                           TypedPriority{"Choose Priority", -1}, TypedPriority{"3", -1}));

TEST(ConfigurePage, EditingATypedPriorityFollowsTheText)
{
    ConfigurePage page;
    QLineEdit *edit = page.EncPrio->lineEdit();
    edit->selectAll();
    // "Lowest" selects item 5. Two backspaces leave "Lowe", which matches nothing, and "R" gives
    // "LoweR", which matches "Lower" ignoring case.
    QTest::keyClicks(edit, "Lowest");
    EXPECT_EQ(page.EncPrio->currentIndex(), 5);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(page.EncPrio->currentText(), "Lowe");
    EXPECT_EQ(page.EncPrio->currentIndex(), -1); // "Lowe" is no item
    QTest::keyClicks(edit, "R");
    EXPECT_EQ(page.EncPrio->currentIndex(), 4); // "LoweR" is "Lower"
    EXPECT_EQ(page.EncPrio->currentText(), "LoweR");
    QTest::keyClick(edit, Qt::Key_Return); // Enter keeps the choice
    EXPECT_EQ(page.EncPrio->currentIndex(), 4);
    // The count stays 7, so Enter does not add the typed text as a new item.
    EXPECT_EQ(page.EncPrio->count(), 7);
}

// "Files at once": one file at a time until the user chooses more, at most one
// per processor core, found by its label's name.
TEST(ConfigurePage, FilesAtOnceRunsFromOneToTheCores)
{
    ConfigurePage page;
    // Found by object name, and it must be the very widget the page exposes as a member.
    QSpinBox *spin = page.findChild<QSpinBox *>(QStringLiteral("FilesAtOnce"));
    ASSERT_EQ(spin, page.FilesAtOnce);
    EXPECT_EQ(spin->accessibleName(), QStringLiteral("Files at once"));
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(spin->minimum(), 1);
    // Taking the larger of 1 and the thread count keeps the range non-empty.
    EXPECT_EQ(spin->maximum(), std::max(1, QThread::idealThreadCount()));
    bool labelled = false;
    // True once some label with that text names the spin box as its buddy.
    for (const QLabel *label : page.findChildren<QLabel *>())
        labelled = labelled || (label->text() == QStringLiteral("Files at once") && label->buddy() == spin);
    EXPECT_TRUE(labelled);
}
