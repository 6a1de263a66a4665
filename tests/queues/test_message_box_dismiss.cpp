#include "QtPrinting.h"
#include "ui/MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the box once it is open, from within its modal loop. Should the
// action not close it, the box is closed after a while so that the test fails
// instead of hanging.
void WhileOpen(std::function<void(QMessageBox &)> act)
{
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
    QTimer::singleShot(30000, [] {
        if (QWidget *open = QApplication::activeModalWidget())
            open->close();
    });
}

TEST(MessageBoxPrompter, DismissClosesTheOpenQuestionAsNo)
{
    MessageBoxPrompter boxes;
    bool wasOpen = false;
    WhileOpen([&](QMessageBox &box) {
        wasOpen = box.isVisible();
        boxes.dismiss();
    });
    EXPECT_FALSE(boxes.confirm(QStringLiteral("Overwrite\r/tmp/x.mp3?")));
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    boxes.dismiss(); // nothing open: nothing happens
}

TEST(MessageBoxPrompter, YesIsStillYesAndErrorsCloseOnDismiss)
{
    MessageBoxPrompter boxes;
    WhileOpen([](QMessageBox &box) { box.button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(boxes.confirm(QStringLiteral("Overwrite?")));
    QString shown;
    WhileOpen([&](QMessageBox &box) {
        shown = box.text();
        boxes.dismiss();
    });
    boxes.error(QStringLiteral("Error while encoding\r/tmp/a.wav: gone"));
    EXPECT_EQ(shown, QStringLiteral("Error while encoding\n/tmp/a.wav: gone"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
