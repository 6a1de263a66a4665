#include "QtPrinting.h"
#include "ScriptedPrompter.h"

#include "queues/ChooseDirForm.h"
#include "queues/DirectoryList.h"
#include "queues/DriveBox.h"
#include "queues/core/PathHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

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
        root = Canonical(temp.path());
        ASSERT_TRUE(QDir(root).mkdir("music"));
        ASSERT_TRUE(QDir(root).mkdir("other"));
    }
    void TearDown() override { QDir::setCurrent(saved); }

    // Runs ChooseDirectory, letting act work on the open chooser.
    ChosenDirectory Choose(std::function<void(Tchoosedirform &)> act)
    {
        QTimer::singleShot(0, [act] {
            auto *form = qobject_cast<Tchoosedirform *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            act(*form);
            if (form->isVisible())
                form->reject();
        });
        return ChooseDirectory(nullptr);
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
    const ChosenDirectory result = Choose([&](Tchoosedirform &form) {
        EXPECT_EQ(form.windowTitle(), "Choose directory");
        EXPECT_EQ(form.btnOK->text(), "OK");
        EXPECT_EQ(form.btnCancel->text(), "Cancel");
        EXPECT_EQ(form.btnMakeDir->text(), "Makedir");
        EXPECT_EQ(form.cdrive->drive(), DriveBox::driveOf(root));
        opened = form.cdirlist->directory();
        form.btnOK->click();
    });
    EXPECT_EQ(opened, root + "/music");
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.directory, root + "/music/");
}

TEST_F(ChooseDirTest, OkOnTheRootKeepsOneSeparator)
{
    ASSERT_TRUE(QDir::setCurrent("/"));
    const ChosenDirectory result = Choose([](Tchoosedirform &form) { form.btnOK->click(); });
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.directory, "/");
}

TEST_F(ChooseDirTest, CancelGivesTheDirectoryShownWithoutASeparator)
{
    ASSERT_TRUE(QDir::setCurrent(root));
    const ChosenDirectory result = Choose([&](Tchoosedirform &form) {
        ASSERT_TRUE(form.cdirlist->setDirectory(root + "/other"));
        form.btnCancel->click();
    });
    EXPECT_FALSE(result.chosen);
    EXPECT_EQ(result.directory, root + "/other");
    // The current directory stays where the chooser left it.
    EXPECT_EQ(Canonical(QDir::currentPath()), root + "/other");
}

TEST_F(ChooseDirTest, ClosingOtherwiseKeepsThePreviousResult)
{
    ASSERT_TRUE(QDir::setCurrent(root + "/music"));
    Choose([](Tchoosedirform &form) { form.btnOK->click(); });
    const ChosenDirectory result = Choose([](Tchoosedirform &) {});
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.directory, root + "/music/");
}

TEST_F(ChooseDirTest, MakedirCreatesAndOpensANewDirectory)
{
    ASSERT_TRUE(QDir::setCurrent(root));
    ScriptedPrompter boxes;
    const QString awkward = QString::fromUtf8("new dir 'ü'");
    boxes.answerInput(awkward);
    ChosenDirectory result = Choose([](Tchoosedirform &form) {
        form.btnMakeDir->click();
        form.btnOK->click();
    });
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
        const ChosenDirectory result = Choose([](Tchoosedirform &form) {
            form.btnMakeDir->click();
            form.btnOK->click();
        });
        EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error), c.errors);
        EXPECT_EQ(result.directory, root + "/");
    }
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"music", "other"}));
}

TEST_F(ChooseDirTest, AVolumeThatIsNotReadyPutsTheSelectorBack)
{
    ASSERT_TRUE(QDir::setCurrent(root + "/music"));
    ScriptedPrompter boxes;
    const ChosenDirectory result = Choose([&](Tchoosedirform &form) {
        const QString before = form.cdrive->drive();
        form.cdrive->setDrive("/media/no-such-volume/");
        EXPECT_EQ(form.cdrive->drive(), before);
        EXPECT_EQ(form.cdirlist->directory(), root + "/music");
        form.btnOK->click();
    });
    EXPECT_EQ(boxes.texts(), QStringList{"Drive /media/no-such-volume: is not ready"});
    EXPECT_EQ(result.directory, root + "/music/");
}

// Makes `path` a small volume of its own, in a mount namespace private to this
// test program, so that nothing outside it sees the mount and it goes away
// with the program. False where mounting is not allowed.
bool MountPrivateVolume(const QString &path)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount("tonewright-test", QFile::encodeName(path).constData(), "tmpfs", 0, "size=1m") == 0;
}

TEST_F(ChooseDirTest, PickingAnotherVolumeOpensItsRoot)
{
    // The directory the chooser opens at lies on a volume other than the root.
    if (DriveBox::driveOf(root) == "/")
        MountPrivateVolume(root + "/music");
    ASSERT_TRUE(QDir::setCurrent(root + "/music"));
    QString opened, picked;
    Choose([&](Tchoosedirform &form) {
        // The root volume, when the temporary directory lies on another one.
        if (form.cdrive->drive() != "/")
            picked = "/";
        if (picked.isEmpty())
            return;
        form.cdrive->setDrive(picked);
        opened = form.cdirlist->directory();
        form.btnOK->click();
    });
    if (picked.isEmpty())
        GTEST_SKIP() << "only one volume is mounted";
    EXPECT_EQ(WithTrailingSeparator(opened), picked);
    EXPECT_EQ(WithTrailingSeparator(QDir::currentPath()), picked);
}
