/*
 * Tests the volume selector, the directory list and the file list against a fresh temporary
 * directory, checking what they show and how they move the process's current directory. The
 * fixture gives each test a canonical root and restores the current directory in TearDown, because
 * DirectoryList and CheckDriveReady change it as a side effect. Expectations compare canonical
 * paths, so a symlink in the temporary location cannot cause a mismatch. Any message box is caught
 * by a ScriptedPrompter, so its text can be checked or shown to be absent.
 */
#include "FileAccess.h"
#include "QtPrinting.h"
#include "ScriptedPrompter.h"

#include "files/core/DriveCheck.h"
#include "queues/DirectoryList.h"
#include "queues/DriveBox.h"
#include "queues/FileList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString Canonical(const QString &path)
{
    // Resolves symlinks and dot segments, so paths compare equal to those the widgets report.
    // Gives an empty string for a path that does not exist.
    return QFileInfo(path).canonicalFilePath();
}

void Touch(const QString &path)
{
    // Opening for writing creates an empty file, and the QFile destructor closes it. ASSERT_TRUE
    // in a void helper returns only from this helper, so the calling test goes on after a failure.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Restores the process's current directory after each test.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // root is stored canonical so it matches what QDir::currentPath and the lists report after
        // they enter it.
        ASSERT_TRUE(temp.isValid());
        root = Canonical(temp.path());
    }
    void TearDown() override { QDir::setCurrent(saved); }

    // Set at construction, before SetUp runs, so it holds the directory in effect before the test
    // moves it.
    QString saved = QDir::currentPath();
    QTemporaryDir temp;
    QString root;
};

// Collects pathOf for each row from top to bottom, so tests can find rows by full path rather than
// by display text.
QStringList Paths(const DirectoryList &list)
{
    QStringList paths;
    for (int row = 0; row < list.count(); ++row)
        paths.append(list.pathOf(row));
    return paths;
}

} // namespace

TEST_F(BrowserTest, DriveBoxListsTheRootFirstAndShowsTheCurrentVolume)
{
    DriveBox box;
    ASSERT_GT(box.count(), 0);
    // The root volume must come first, the current directory's volume must be selected, and
    // drive() keeps its trailing separator.
    EXPECT_EQ(box.itemText(0), "/");
    EXPECT_EQ(box.drive(), DriveBox::driveOf(QDir::currentPath()));
    EXPECT_TRUE(box.drive().endsWith('/'));
}

TEST_F(BrowserTest, DriveOfTakesTheLongestMountPointPrefix)
{
    EXPECT_EQ(DriveBox::driveOf("/"), "/");
    // A path that does not exist still lies on a volume.
    const QString gone = root + "/no such dir/deeper";
    const QString drive = DriveBox::driveOf(gone);
    // Comparing with gone + "/" lets a drive that ends in a separator count as a prefix. The
    // nonexistent tail must not change the answer from the one for root.
    EXPECT_TRUE((gone + "/").startsWith(drive)) << drive.toStdString();
    EXPECT_EQ(drive, DriveBox::driveOf(root));
    // "/procfoo" is not below "/proc".
    EXPECT_EQ(DriveBox::driveOf("/procfoo/x"), "/");
}

TEST_F(BrowserTest, DriveBoxSignalsOnlyRealChanges)
{
    DriveBox box;
    QSignalSpy changed(&box, &DriveBox::driveChanged);
    // Setting the drive already shown must not emit driveChanged. An unknown volume is accepted
    // and emitted once, stored with a separator and shown without one, and refreshVolumes keeps it
    // without a second signal.
    box.setDrive(box.drive());
    EXPECT_EQ(changed.count(), 0);
    box.setDrive("/no-such-volume");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box.drive(), "/no-such-volume/");
    EXPECT_EQ(box.currentText(), "/no-such-volume");
    box.refreshVolumes();
    EXPECT_EQ(box.drive(), "/no-such-volume/");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(BrowserTest, DriveCheckPassesAtOnceOnTheCurrentVolume)
{
    // The prompter records any box shown, so the empty texts list at the end proves the check
    // raised none.
    ScriptedPrompter boxes;
    ASSERT_TRUE(QDir::setCurrent(root));
    QString drive = DriveBox::driveOf(root);
    // drive is passed by reference and may be rewritten. On the current volume both it and the
    // current directory must stay as they were.
    EXPECT_TRUE(CheckDriveReady(drive));
    EXPECT_EQ(drive, DriveBox::driveOf(root));
    EXPECT_EQ(Canonical(QDir::currentPath()), root);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(BrowserTest, DriveCheckEntersAReadyRoot)
{
    ScriptedPrompter boxes;
    ASSERT_TRUE(QDir::setCurrent("/"));
    QString drive = root + "/";
    // Starting from "/", a ready root is entered: the current directory moves to it and the string
    // stays as given.
    EXPECT_TRUE(CheckDriveReady(drive));
    EXPECT_EQ(drive, root + "/");
    EXPECT_EQ(Canonical(QDir::currentPath()), root);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(BrowserTest, DriveCheckReportsAVolumeThatIsGone)
{
    ScriptedPrompter boxes;
    ASSERT_TRUE(QDir::setCurrent(root));
    QString drive = "/media/no-such-volume/";
    // A missing volume gives false and one box naming the drive without its separator. drive is
    // reset to the current directory's volume, and the current directory does not move.
    EXPECT_FALSE(CheckDriveReady(drive));
    EXPECT_EQ(boxes.texts(), QStringList{"Drive /media/no-such-volume: is not ready"});
    EXPECT_EQ(drive, DriveBox::driveOf(root));
    EXPECT_EQ(Canonical(QDir::currentPath()), root);
}

TEST_F(BrowserTest, DirectoryListMovesTheCurrentDirectoryWithAwkwardNames)
{
    // Blanks, quotes, non-ASCII letters and a newline check that names are neither quoted nor
    // split when listed and entered.
    const QStringList names = {"b dir", "a'quote\"", QString::fromUtf8("ünï"), "new\nline"};
    for (const QString &name : names)
        ASSERT_TRUE(QDir(root).mkdir(name));
    Touch(root + "/plain.wav");

    DirectoryList list;
    QSignalSpy changed(&list, &DirectoryList::directoryChanged);
    QString reason;
    ASSERT_TRUE(list.setDirectory(root, &reason)) << reason.toStdString();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.directory(), root);
    EXPECT_EQ(Canonical(QDir::currentPath()), root);

    // The path down from the volume root, then the subdirectories by name.
    const QStringList paths = Paths(list);
    const QString volume = DriveBox::driveOf(root);
    // The first row is the volume root, shown without its separator unless it is "/" itself. For
    // example, a drive of "/tmp/" is listed as "/tmp".
    EXPECT_EQ(paths.first(), volume.size() > 1 ? volume.chopped(1) : volume);
    const qsizetype self = paths.indexOf(root);
    ASSERT_GE(self, 0);
    EXPECT_EQ(list.currentRow(), self);
    // Subdirectories follow the current row, sorted by name. plain.wav does not appear because
    // only directories are listed.
    EXPECT_EQ(paths.mid(self + 1),
              (QStringList{root + "/a'quote\"", root + "/b dir", root + "/new\nline",
                           root + QString::fromUtf8("/ünï")}));

    for (const QString &name : names) {
        const qsizetype row = paths.indexOf(root + "/" + name);
        ASSERT_GE(row, 0);
        // Emitting itemActivated directly acts as a user opening the row. Each entry must be
        // entered and made current, then the list goes back to root for the next name.
        emit list.itemActivated(list.item(int(row)));
        EXPECT_EQ(list.directory(), root + "/" + name);
        EXPECT_EQ(Canonical(QDir::currentPath()), root + "/" + name);
        ASSERT_TRUE(list.setDirectory(root));
    }
}

TEST_F(BrowserTest, DirectoryListRefusesWhatCannotBeEntered)
{
    ASSERT_TRUE(QDir(root).mkdir("locked"));
    // Clearing every permission bit makes the directory impossible to enter for an ordinary user.
    // A process with root's privileges ignores these bits, which is why that case runs as a plain
    // user.
    QFile::setPermissions(root + "/locked", QFileDevice::Permissions());
    struct Case {
        QString dir;
        bool asPlainUser; // the permission bits bind only without root's privileges
    };
    // A missing directory, an empty path and a locked one must each fail with a reason. The list
    // and the current directory stay on root, and no directoryChanged is emitted.
    const Case cases[] = {{root + "/no such dir", false}, {QString(), false}, {root + "/locked", true}};
    fixtures::OpenDirectory(root);
    DirectoryList list;
    ASSERT_TRUE(list.setDirectory(root));
    QSignalSpy changed(&list, &DirectoryList::directoryChanged);
    for (const Case &c : cases) {
        // Holds a PlainFileUser only for the locked case and destroys it at the end of each
        // iteration.
        std::optional<fixtures::PlainFileUser> plainUser;
        if (c.asPlainUser)
            plainUser.emplace();
        QString reason;
        EXPECT_FALSE(list.setDirectory(c.dir, &reason)) << c.dir.toStdString();
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(list.directory(), root);
        EXPECT_EQ(Canonical(QDir::currentPath()), root);
    }
    EXPECT_EQ(changed.count(), 0);
    QFile::setPermissions(root + "/locked",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(BrowserTest, OpeningAnEntryThatWentAwayStaysAndReports)
{
    ASSERT_TRUE(QDir(root).mkdir("gone"));
    DirectoryList list;
    ASSERT_TRUE(list.setDirectory(root));
    const qsizetype row = Paths(list).indexOf(root + "/gone");
    ASSERT_GE(row, 0);
    // Removing the directory after the list was filled leaves a stale row. Opening it must emit
    // openFailed once, stay on root and read the list again so the row disappears.
    ASSERT_TRUE(QDir(root).rmdir("gone"));
    QSignalSpy failed(&list, &DirectoryList::openFailed);
    emit list.itemActivated(list.item(int(row)));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(list.directory(), root);
    EXPECT_FALSE(Paths(list).contains(root + "/gone"));
}

TEST_F(BrowserTest, FileListShowsMatchingFilesIgnoringCase)
{
    // Mixed-case extensions, the near miss e.wave and a directory named folder.wav check that
    // masks ignore case, match the whole extension and list files only.
    for (const char *name : {"b.WAV", "a.wav", "C.Wav", "d.mp3", "clip.mpeg", "e.wave", "with blank.wav"})
        Touch(root + "/" + name);
    ASSERT_TRUE(QDir(root).mkdir("folder.wav"));

    struct Case {
        QString mask;
        QStringList names;
    };
    // Expected names are sorted ignoring case: a, b, C, then "with blank". "*.mp*" matches both
    // mpeg and mp3.
    const Case cases[] = {
        {"*.wav", {"a.wav", "b.WAV", "C.Wav", "with blank.wav"}},
        {"*.mp*", {"clip.mpeg", "d.mp3"}},
        {"*.mp3", {"d.mp3"}},
    };
    for (const Case &c : cases) {
        FileList list({c.mask});
        list.setDirectory(root);
        QStringList shown;
        for (int row = 0; row < list.count(); ++row)
            shown.append(list.item(row)->text());
        EXPECT_EQ(shown, c.names) << c.mask.toStdString();
        EXPECT_EQ(list.directory(), root);
    }
}

TEST_F(BrowserTest, FileListReadsAgainAndClearsItsSelection)
{
    Touch(root + "/one.wav");
    Touch(root + "/two.wav");
    FileList list({"*.wav"});
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    list.setDirectory(root);
    list.item(0)->setSelected(true);
    list.item(1)->setSelected(true);
    Touch(root + "/three.wav");
    // update reads the directory again, so the new file appears and the earlier two-row selection
    // is dropped.
    list.update();
    EXPECT_EQ(list.count(), 3);
    EXPECT_TRUE(list.selectedItems().isEmpty());

    // A directory that does not exist leaves the list empty rather than keeping the old rows.
    list.setDirectory(root + "/no such dir");
    EXPECT_EQ(list.count(), 0);
}

TEST_F(BrowserTest, EnterAndDoubleClickOpenTheCurrentEntry)
{
    ASSERT_TRUE(QDir(root).mkdir("by key"));
    ASSERT_TRUE(QDir(root + "/by key").mkdir("by mouse"));
    DirectoryList list;
    ASSERT_TRUE(list.setDirectory(root));
    list.resize(300, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    list.setCurrentRow(int(Paths(list).indexOf(root + "/by key")));
    // Return on the current row opens it, in the same way as activation.
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(list.directory(), root + "/by key");

    const int row = int(Paths(list).indexOf(root + "/by key/by mouse"));
    ASSERT_GE(row, 0);
    // Clicks aim at the centre of the row's rectangle in viewport coordinates, so they land on
    // that row.
    const QPoint centre = list.visualItemRect(list.item(row)).center();
    // A double-click is a click followed by a second press that arrives as
    // a double-click event.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // The double-click must both show the subdirectory and move the process's current directory
    // into it.
    EXPECT_EQ(list.directory(), root + "/by key/by mouse");
    EXPECT_EQ(Canonical(QDir::currentPath()), root + "/by key/by mouse");
}
