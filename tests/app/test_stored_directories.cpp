// Leaving a directory chooser without "OK" never changes a directory field
// of the Configure page (what a chooser may hand over at all is the settings
// file's rule: tests/settings/test_stored_value.cpp).
#include "ChooserScript.h"
#include "QtPrinting.h"

#include "app/ConfigurePage.h"
#include "queues/DirectoryList.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(ConfigureChoose, EscInALaterChooserKeepsTheFieldAfterAnEarlierOk)
{
    QTemporaryDir temp;
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkdir("first"));
    ASSERT_TRUE(QDir(root).mkdir("second"));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root + "/first"));

    ConfigurePage page;
    const QString before = page.decout->text();
    {
        fixtures::NextChooser ok([](DirectoryChooser &form) { form.btnOK->click(); });
        page.encgetdir->click();
        EXPECT_TRUE(ok.ran());
    }
    EXPECT_EQ(page.encout->text(), root + "/first/");
    {
        fixtures::NextChooser esc([&](DirectoryChooser &form) {
            ASSERT_TRUE(form.cdirlist->setDirectory(root + "/second"));
            QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_Escape);
            EXPECT_FALSE(form.isVisible());
        });
        page.decgetdir->click();
        EXPECT_TRUE(esc.ran());
    }
    EXPECT_EQ(page.decout->text(), before);
    EXPECT_EQ(page.encout->text(), root + "/first/");
    QDir::setCurrent(saved);
}
