/*
 * Runs the modal directory chooser through ChooseDirectory, with fixtures::NextChooser running a
 * callback on the open form, and checks the ChosenDirectory it returns. OK gives the directory
 * with a trailing separator and chosen set. Every other way out gives the shown directory without
 * a separator and chosen clear, even after an earlier OK. Other cases cover Makedir's prompts,
 * refusal of a volume that is not ready, switching to another mounted volume, and refusal of paths
 * the settings file cannot hold exactly. The chooser opens at the current directory and leaves it
 * where it ended, so the fixture restores it after each test.
 */
#include "ChooserScript.h"
#include "PrivateVolume.h"
#include "QtPrinting.h"
#include "ScriptedPrompter.h"

#include "files/core/PathHelpers.h"
#include "queues/DirectoryChooser.h"
#include "queues/DirectoryList.h"
#include "queues/DriveBox.h"
#include "settings/core/StoredValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

QString Canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

class ChooseDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // music and other give every test the same two subdirectories below a canonical root.
        root = Canonical(temp.path());
        ASSERT_TRUE(QDir(root).mkdir("music"));
        ASSERT_TRUE(QDir(root).mkdir("other"));
    }
    void TearDown() override { QDir::setCurrent(saved); }

    // Runs ChooseDirectory, letting act work on the open chooser.
    ChosenDirectory Choose(std::function<void(DirectoryChooser &)> act)
    {
        // act runs on the chooser that ChooseDirectory opens. ran() confirms it did, so a callback
        // that never fires makes the test fail instead of passing unnoticed.
        fixtures::NextChooser next(std::move(act));
        const ChosenDirectory result = ChooseDirectory(nullptr);
        EXPECT_TRUE(next.ran());
        return result;
    }

    QString saved = QDir::currentPath();
    QTemporaryDir temp;
    QString root;
};

} // namespace

TEST_F(ChooseDirTest, OpensAtTheCurrentDirectoryAndOkGivesItWithASeparator)
{
    ASSERT_TRUE(QDir::setCurrent(root + "/music"));
    QString opened;
    const ChosenDirectory result = Choose([&](DirectoryChooser &form) {
        EXPECT_EQ(form.windowTitle(), "Choose directory");
        EXPECT_EQ(form.btnOK->text(), "OK");
        EXPECT_EQ(form.btnCancel->text(), "Cancel");
        EXPECT_EQ(form.btnMakeDir->text(), "Makedir");
        // The drive box shows the volume of the starting directory, with its separator.
        EXPECT_EQ(form.cdrive->drive(), DriveBox::driveOf(root));
        opened = form.cdirlist->directory();
        form.btnOK->click();
    });
    EXPECT_EQ(opened, root + "/music");
    EXPECT_TRUE(result.chosen);
    // OK appends one separator, so root + "/music" becomes root + "/music/".
    EXPECT_EQ(result.directory, root + "/music/");
}

TEST_F(ChooseDirTest, OkOnTheRootKeepsOneSeparator)
{
    ASSERT_TRUE(QDir::setCurrent("/"));
    const ChosenDirectory result = Choose([](DirectoryChooser &form) { form.btnOK->click(); });
    EXPECT_TRUE(result.chosen);
    // At "/" no second separator is added, so the result is "/" rather than "//".
    EXPECT_EQ(result.directory, "/");
}

TEST_F(ChooseDirTest, CancelGivesTheDirectoryShownWithoutASeparator)
{
    ASSERT_TRUE(QDir::setCurrent(root));
    const ChosenDirectory result = Choose([&](DirectoryChooser &form) {
        // Moving the list inside the callback checks that Cancel reports the directory shown when
        // the chooser closes, not the one it opened at.
        ASSERT_TRUE(form.cdirlist->setDirectory(root + "/other"));
        form.btnCancel->click();
    });
    EXPECT_FALSE(result.chosen);
    EXPECT_EQ(result.directory, root + "/other");
    // The current directory stays where the chooser left it.
    EXPECT_EQ(Canonical(QDir::currentPath()), root + "/other");
}

namespace {

// The ways of leaving the chooser without "OK".
enum class Leave { CancelButton, EscKey, WindowClose };

void LeaveWithout(DirectoryChooser &form, Leave how)
{
    switch (how) {
    case Leave::CancelButton:
        form.btnCancel->click();
        break;
    case Leave::EscKey:
        // Esc goes to the focused widget when there is one, so the key takes the same route as a
        // real key press.
        QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_Escape);
        break;
    case Leave::WindowClose:
        // close() acts as the window's own close button.
        form.close();
        break;
    }
}

// Found by gtest through argument-dependent lookup, so failure messages name the way of leaving
// instead of printing raw bytes.
void PrintTo(Leave how, std::ostream *out)
{
    *out << (how == Leave::CancelButton ? "Cancel button" : how == Leave::EscKey ? "Esc" : "close");
}

class ChooseDirLeaveTest : public ChooseDirTest, public ::testing::WithParamInterface<Leave> {};

} // namespace

TEST_P(ChooseDirLeaveTest, EveryCloseButOkIsCancelEvenAfterAnEarlierOk)
{
    ASSERT_TRUE(QDir::setCurrent(root + "/music"));
    // The first OK records a choice, which the second run must not hand back when it is left
    // without OK.
    const ChosenDirectory first = Choose([](DirectoryChooser &form) { form.btnOK->click(); });
    ASSERT_TRUE(first.chosen);
    bool closed = false;
    const ChosenDirectory result = Choose([&](DirectoryChooser &form) {
        ASSERT_TRUE(form.cdirlist->setDirectory(root + "/other"));
        LeaveWithout(form, GetParam());
        // Read inside the callback, while the form still exists, to prove that each way of leaving
        // hides it.
        closed = !form.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(result.chosen);
    EXPECT_EQ(result.directory, root + "/other");
}

INSTANTIATE_TEST_SUITE_P(Ways, ChooseDirLeaveTest,
                         ::testing::Values(Leave::CancelButton, Leave::EscKey, Leave::WindowClose),
                         [](const ::testing::TestParamInfo<Leave> &info) -> std::string {
                             // Gives each instance a readable suffix in the test name.
                             switch (info.param) {
                             case Leave::CancelButton:
                                 return "CancelButton";
                             case Leave::EscKey:
                                 return "EscKey";
                             case Leave::WindowClose:
                                 return "WindowClose";
                             }
                             // Not reached for the three listed values, but keeps every path
                             // through the lambda returning a value.
                             return "Unknown";
                         });

TEST_F(ChooseDirTest, MakedirCreatesAndOpensANewDirectory)
{
    ASSERT_TRUE(QDir::setCurrent(root));
    ScriptedPrompter boxes;
    const QString awkward = QString::fromUtf8("new dir 'ü'");
    // The scripted answer is what the input box returns. Blanks, quotes and ü check that the name
    // is used as typed.
    boxes.answerInput(awkward);
    ChosenDirectory result = Choose([](DirectoryChooser &form) {
        form.btnMakeDir->click();
        form.btnOK->click();
    });
    // Exactly one input box with this caption and prompt. The new directory is created, entered,
    // and then returned by OK.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].caption, "Make new directory");
    EXPECT_EQ(boxes.boxes()[0].text, "Enter directory name:");
    EXPECT_TRUE(QFileInfo(root + "/" + awkward).isDir());
    EXPECT_EQ(result.directory, root + "/" + awkward + "/");
    EXPECT_EQ(Canonical(QDir::currentPath()), root + "/" + awkward);
}

TEST_F(ChooseDirTest, MakedirRefusesAnExistingNameAndIgnoresCancelAndEmpty)
{
    struct Case {
        std::optional<QString> answer;
        QStringList errors;
    };
    // A bare name and an absolute path to an existing directory each give one error that quotes
    // the text as typed. nullopt stands for a cancelled input box and an empty string for an empty
    // answer, and both pass without a box. In every case the chooser stays at root.
    const Case cases[] = {
        {QString("music"), {"Directory music already exists"}},
        {QString(root + "/other"), {"Directory " + root + "/other already exists"}},
        {std::nullopt, {}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QDir::setCurrent(root));
        ScriptedPrompter boxes;
        boxes.answerInput(c.answer);
        const ChosenDirectory result = Choose([](DirectoryChooser &form) {
            form.btnMakeDir->click();
            form.btnOK->click();
        });
        EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error), c.errors);
        EXPECT_EQ(result.directory, root + "/");
    }
    // No case may have created a directory.
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"music", "other"}));
}

TEST_F(ChooseDirTest, AVolumeThatIsNotReadyPutsTheSelectorBack)
{
    ASSERT_TRUE(QDir::setCurrent(root + "/music"));
    ScriptedPrompter boxes;
    const ChosenDirectory result = Choose([&](DirectoryChooser &form) {
        const QString before = form.cdrive->drive();
        // Picking a missing volume must put the selector back to the previous drive and leave the
        // list where it was, after one "not ready" box.
        form.cdrive->setDrive("/media/no-such-volume/");
        EXPECT_EQ(form.cdrive->drive(), before);
        EXPECT_EQ(form.cdirlist->directory(), root + "/music");
        form.btnOK->click();
    });
    EXPECT_EQ(boxes.texts(), QStringList{"Drive /media/no-such-volume: is not ready"});
    EXPECT_EQ(result.directory, root + "/music/");
}

TEST_F(ChooseDirTest, PickingAnotherVolumeOpensItsRootAndLeavesNothingBehind)
{
    {
        // The directory the chooser opens at lies on a volume of its own.
        fixtures::PrivateVolume volume(root + "/music");
        // The test cannot proceed without the mount, and error() supplies the reason in the
        // failure message.
        ASSERT_TRUE(volume.mounted()) << volume.error().toStdString();
        ASSERT_TRUE(QDir(root + "/music").mkdir("deeper"));
        ASSERT_TRUE(QDir::setCurrent(root + "/music/deeper"));
        // The temporary root's volume, which differs from the one now mounted at root/music.
        const QString picked = DriveBox::driveOf(root);
        QString shownAtStart, opened, shownAfter;
        const ChosenDirectory result = Choose([&](DirectoryChooser &form) {
            shownAtStart = form.cdrive->drive();
            form.cdrive->setDrive(picked);
            opened = form.cdirlist->directory();
            shownAfter = form.cdrive->drive();
            form.btnOK->click();
        });
        // The mount point itself is shown as the drive of the starting directory.
        EXPECT_EQ(shownAtStart, root + "/music/");
        // Picking a volume opens its root in the list and moves the current directory there.
        // WithTrailingSeparator lets "/x" compare with picked, which ends in "/".
        EXPECT_EQ(WithTrailingSeparator(opened), picked);
        EXPECT_EQ(shownAfter, picked);
        EXPECT_EQ(result.directory, picked);
        EXPECT_EQ(WithTrailingSeparator(QDir::currentPath()), picked);
        // Even with the current directory on it, the volume goes with its fixture.
        ASSERT_TRUE(QDir::setCurrent(root + "/music/deeper"));
    }
    // deeper lived on the mounted volume, so once the fixture is gone it no longer exists below
    // root/music.
    EXPECT_FALSE(QFileInfo::exists(root + "/music/deeper"));
    // The current directory leaves the tree before removing it, and remove() must succeed, showing
    // nothing was left behind.
    ASSERT_TRUE(QDir::setCurrent(saved));
    EXPECT_TRUE(temp.remove());
    EXPECT_FALSE(QFileInfo::exists(root));
}

namespace {

// Directories whose paths the settings file cannot hold exactly, and awkward
// ones that it can.
struct StoreCase {
    const char *label;
    // Used only when storedLength is zero.
    QStringList names; // the directory, as names below the temporary directory
    int storedLength;  // or: long names up to this length of the stored value
    // None means OK must accept the directory.
    StoredValueFault fault;
};

// Names of at most 200 characters that make root + "/" + names... + "/" exactly
// total characters long.
QStringList NamesToReach(int total, qsizetype rootSize)
{
    QStringList names;
    // Counts root, each "/" + name and the closing "/". For example, rootSize 20 and total 1023
    // leave 1002, which is taken as names of 200, 200, 200, 200 and 197 characters: 20 + 4·201 +
    // 198 + 1 = 1023.
    qsizetype left = total - 1 - rootSize; // each name costs its separator too
    while (left > 0) {
        // If left were 202, taking 200 would leave 1, which only an empty name could fill. Taking
        // 199 leaves 2 for a one-letter name instead.
        qsizetype n = std::min<qsizetype>(200, left - 1);
        if (left - (n + 1) == 1)
            --n; // never leave room for a separator alone
        names.append(QString(n, QLatin1Char('d')));
        left -= n + 1;
    }
    return names;
}

// The reason the box gives after "Unable to choose <directory>: ".
QString Reason(StoredValueFault fault, const QString &stored)
{
    // The texts must match the chooser's box word for word. stored includes the closing separator,
    // so a 1024-character value is reported as 1024. None yields an empty string, which is never
    // compared.
    switch (fault) {
    case StoredValueFault::LineBreak:
        return "its path holds a line break, which the settings file cannot store.";
    case StoredValueFault::TooLong:
        return "its path is " + QString::number(stored.size())
            + " characters long with its closing separator; the settings file stores at most 1023.";
    default:
        return {};
    }
}

void PrintTo(const StoreCase &c, std::ostream *out)
{
    *out << c.label;
}

class ChooseDirStoreTest : public ChooseDirTest, public ::testing::WithParamInterface<StoreCase> {};

} // namespace

TEST_P(ChooseDirStoreTest, OkRefusesADirectoryTheSettingsCannotHoldExactly)
{
    const StoreCase &c = GetParam();
    // A non-zero storedLength builds long names to reach that length. Otherwise the case's own
    // names are used.
    const QStringList names = c.storedLength ? NamesToReach(c.storedLength, root.size()) : c.names;
    QString directory = root;
    for (const QString &name : names) {
        ASSERT_TRUE(QDir(directory).mkdir(name)) << name.size();
        directory += "/" + name;
    }
    if (c.storedLength) {
        // Proves the built path plus its closing separator has exactly the requested length.
        ASSERT_EQ(directory.size() + 1, c.storedLength);
    }
    // An earlier OK: a refusal must not hand its directory back either.
    ASSERT_TRUE(QDir::setCurrent(root + "/music"));
    ASSERT_TRUE(Choose([](DirectoryChooser &form) { form.btnOK->click(); }).chosen);
    // The chooser under test opens at the directory being checked.
    ASSERT_TRUE(QDir::setCurrent(directory));

    ScriptedPrompter boxes;
    bool stayedOpen = false;
    QString shown;
    const ChosenDirectory result = Choose([&](DirectoryChooser &form) {
        // OK on a refused directory keeps the chooser open after one box, so the callback then
        // cancels to let Choose return.
        form.btnOK->click();
        stayedOpen = form.isVisible();
        // The form in which the box names the directory. For line-break cases it must hold no
        // newline.
        shown = ShownPath(form.cdirlist->directory());
        if (form.isVisible())
            form.btnCancel->click();
    });
    if (c.fault == StoredValueFault::None) {
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
        EXPECT_FALSE(stayedOpen);
        EXPECT_TRUE(result.chosen);
        EXPECT_EQ(result.directory, directory + "/");
        return;
    }
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.texts(),
              QStringList{"Unable to choose " + shown + ": " + Reason(c.fault, directory + "/")});
    EXPECT_EQ(shown, ShownPath(directory));
    EXPECT_FALSE(shown.contains('\n'));
    EXPECT_FALSE(result.chosen);
    // After a refusal the Cancel result applies: the directory without a separator, and chosen
    // clear.
    EXPECT_EQ(result.directory, directory);
}

// LongestThatFits at 1023 and OneTooLong at 1024 bracket the limit. A carriage return counts as a
// line break, and a line break in a parent directory is caught too. Tabs, blanks at either end,
// quotes and an emoji must all be accepted.
INSTANTIATE_TEST_SUITE_P(
    Paths, ChooseDirStoreTest,
    ::testing::Values(StoreCase{"NewLine", {"a\nb"}, 0, StoredValueFault::LineBreak},
                      StoreCase{"CarriageReturn", {"a\rb"}, 0, StoredValueFault::LineBreak},
                      StoreCase{"LineBreakHigherUp", {"x\ny", "plain"}, 0, StoredValueFault::LineBreak},
                      StoreCase{"OneTooLong", {}, 1024, StoredValueFault::TooLong},
                      StoreCase{"FarTooLong", {}, 1500, StoredValueFault::TooLong},
                      StoreCase{"LongestThatFits", {}, 1023, StoredValueFault::None},
                      StoreCase{"TabAndBlanksInside", {" a\tb ", "trailing "}, 0, StoredValueFault::None},
                      StoreCase{
                          "Unicode", {QString::fromUtf8("ünï 'q' \"x\" 🎵")}, 0, StoredValueFault::None}),
    [](const ::testing::TestParamInfo<StoreCase> &info) { return std::string(info.param.label); });
