// The drive boxes of the queue pages and of the directory chooser across
// volumes: each test mounts small volumes of its own (see PrivateVolume).
#include "PrivateVolume.h"
#include "QtPrinting.h"
#include "ScriptedPrompter.h"

#include "files/core/PathHelpers.h"
#include "files/core/Volumes.h"
#include "queues/DirectoryChooser.h"
#include "queues/DirectoryList.h"
#include "queues/DriveBox.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "queues/core/JobList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

namespace {

QString Canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// A browser as the program links it: a queue page, or the directory chooser,
// each with its real handlers.
enum class Kind { QueuePage, Chooser };

struct Browser {
    std::unique_ptr<QWidget> owner;
    DriveBox *drive = nullptr;
    DirectoryList *list = nullptr;
    FileList *files = nullptr; // queue pages only
};

Browser MakeBrowser(Kind kind, JobList &queue, ChosenDirectory &result)
{
    Browser b;
    if (kind == Kind::QueuePage) {
        auto page = std::make_unique<QueuePage>(QStringList{"*.wav"}, "Encode", QueuePage::Names{}, queue);
        b.drive = page->drive;
        b.list = page->dirList;
        b.files = page->fileList;
        b.owner = std::move(page);
    } else {
        auto form = std::make_unique<DirectoryChooser>(result);
        b.drive = form->cdrive;
        b.list = form->cdirlist;
        b.owner = std::move(form);
    }
    return b;
}

const char *KindName(Kind kind)
{
    return kind == Kind::QueuePage ? "QueuePage" : "Chooser";
}

void PrintTo(Kind kind, std::ostream *out)
{
    *out << KindName(kind);
}

// The row of the entry that opens path, -1 when the list has none.
int RowOf(const DirectoryList &list, const QString &path)
{
    for (int row = 0; row < list.count(); ++row)
        if (list.pathOf(row) == path)
            return row;
    return -1;
}

// Opens the entry for path as the user does (Enter or a double-click).
void OpenEntry(DirectoryList &list, const QString &path)
{
    const int row = RowOf(list, path);
    ASSERT_GE(row, 0) << path.toStdString();
    emit list.itemActivated(list.item(row));
}

class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = Canonical(temp.path());
        home = VolumeOf(root);
        ASSERT_TRUE(QDir(root).mkdir("stick"));
        ASSERT_TRUE(QDir::setCurrent(root));
    }
    void TearDown() override { QDir::setCurrent(saved); }

    // Mounts a volume of its own on root/name; unmounted with the fixture.
    void Mount(std::optional<fixtures::PrivateVolume> &volume, const QString &name)
    {
        QDir(root).mkdir(name);
        volume.emplace(root + "/" + name);
        ASSERT_TRUE(volume->mounted()) << volume->error().toStdString();
    }

    QString saved = QDir::currentPath();
    QTemporaryDir temp;
    QString root;
    QString home; // the volume that holds the temporary directory
    std::optional<fixtures::PrivateVolume> stick;
    std::optional<fixtures::PrivateVolume> late;
};

class BrowserVolumeTest : public VolumeTest, public ::testing::WithParamInterface<Kind> {
protected:
    JobList queue;
    ChosenDirectory result;
};

} // namespace

TEST_P(BrowserVolumeTest, TheDriveBoxShowsTheVolumeOfTheListAndPickingAnotherMovesThere)
{
    Mount(stick, "stick");
    ASSERT_TRUE(QDir(root + "/stick").mkdir("sub"));
    Browser b = MakeBrowser(GetParam(), queue, result);
    auto expectInStep = [&](const QString &directory, const char *step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(b.list->directory(), directory);
        EXPECT_EQ(b.drive->drive(), VolumeOf(directory));
        if (b.files) {
            EXPECT_EQ(b.files->directory(), directory);
        }
    };
    expectInStep(root, "start");

    // The user opens the mounted directory: the list enters the other volume.
    OpenEntry(*b.list, root + "/stick");
    expectInStep(root + "/stick", "entered the volume");
    EXPECT_EQ(b.drive->drive(), root + "/stick/");
    OpenEntry(*b.list, root + "/stick/sub");
    expectInStep(root + "/stick/sub", "deeper on the volume");

    // Picking the volume of the temporary directory moves there, to its root.
    b.drive->setCurrentIndex(b.drive->findData(home));
    const QString homeDirectory = home.size() > 1 ? home.chopped(1) : home;
    expectInStep(homeDirectory, "picked the first volume");
    EXPECT_EQ(WithTrailingSeparator(QDir::currentPath()), home);

    // And back onto the mounted volume, moved there by code this time.
    ASSERT_TRUE(b.list->setDirectory(root + "/stick/sub"));
    expectInStep(root + "/stick/sub", "moved onto the volume");
}

TEST_P(BrowserVolumeTest, AVolumeMountedLaterShowsWhenTheDriveBoxOpens)
{
    Browser b = MakeBrowser(GetParam(), queue, result);
    b.owner->show();
    const QString lateRoot = root + "/late/";
    Mount(late, "late");

    b.drive->showPopup();
    const int index = b.drive->findData(lateRoot);
    EXPECT_GE(index, 0) << "volumes: " << b.drive->count();
    EXPECT_EQ(b.drive->drive(), VolumeOf(root)); // still the volume shown
    b.drive->hidePopup();
    if (index >= 0) {
        b.drive->setCurrentIndex(index); // the user picks it
        EXPECT_EQ(b.list->directory(), root + "/late");
        EXPECT_EQ(b.drive->drive(), lateRoot);
    }

    // Gone again: the next look no longer lists it, unless the list is on it.
    ASSERT_TRUE(b.list->setDirectory(root));
    late.reset();
    b.drive->showPopup();
    EXPECT_LT(b.drive->findData(lateRoot), 0);
    b.drive->hidePopup();
}

INSTANTIATE_TEST_SUITE_P(Browsers, BrowserVolumeTest, ::testing::Values(Kind::QueuePage, Kind::Chooser),
                         [](const ::testing::TestParamInfo<Kind> &info) {
                             return std::string(KindName(info.param));
                         });

namespace {

// Where another page's list moved the process's current directory before a
// page picks a volume that is not ready.
struct NotReadyCase {
    const char *label;
    QString otherPage; // below the temporary directory; empty: no other move
};

void PrintTo(const NotReadyCase &c, std::ostream *out)
{
    *out << c.label;
}

class NotReadyTest : public VolumeTest, public ::testing::WithParamInterface<NotReadyCase> {};

} // namespace

TEST_P(NotReadyTest, APageKeepsItsDirectoryAfterAVolumeThatIsNotReady)
{
    Mount(stick, "stick");
    ASSERT_TRUE(QDir(root).mkdir("mine"));
    ASSERT_TRUE(QDir(root).mkdir("theirs"));
    QFile(root + "/mine/song.wav").open(QIODevice::WriteOnly);
    JobList queue, otherQueue;
    QueuePage page({"*.wav"}, "Encode", QueuePage::Names{}, queue);
    QueuePage other({"*.wav"}, "Encode", QueuePage::Names{}, otherQueue);
    ASSERT_TRUE(page.dirList->setDirectory(root + "/mine"));
    const QString otherDirectory = root + GetParam().otherPage;
    ASSERT_TRUE(other.dirList->setDirectory(otherDirectory));

    ScriptedPrompter boxes;
    page.drive->setDrive("/media/no-such-volume/");
    EXPECT_EQ(boxes.texts(), QStringList{"Drive /media/no-such-volume: is not ready"});
    EXPECT_EQ(page.dirList->directory(), root + "/mine");
    EXPECT_EQ(page.fileList->directory(), root + "/mine");
    ASSERT_EQ(page.fileList->count(), 1);
    EXPECT_EQ(page.fileList->item(0)->text(), "song.wav");
    EXPECT_EQ(page.drive->drive(), VolumeOf(root));
    // The other page and the current directory stay as they were.
    EXPECT_EQ(other.dirList->directory(), otherDirectory);
    EXPECT_EQ(other.drive->drive(), VolumeOf(otherDirectory));
    EXPECT_EQ(Canonical(QDir::currentPath()), otherDirectory);
}

INSTANTIATE_TEST_SUITE_P(OtherPage, NotReadyTest,
                         ::testing::Values(NotReadyCase{"StaysInTheSameDirectory", "/mine"},
                                           NotReadyCase{"MovedOnTheSameVolume", "/theirs"},
                                           NotReadyCase{"MovedToAnotherVolume", "/stick"}),
                         [](const ::testing::TestParamInfo<NotReadyCase> &info) {
                             return std::string(info.param.label);
                         });
