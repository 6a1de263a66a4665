#include "MainWindowFixture.h"

#include "app/AboutPage.h"
#include "app/AppIdentity.h"

#include <QLabel>

// The main window carries the application's icon in every size the desktop
// gets, and shows the version of the build.
TEST_F(MainWindowTest, WindowHasTheApplicationIconAndTheBuildsVersion)
{
    MainWindow &form = start();
    QList<int> sides;
    for (const QSize &size : form.windowIcon().availableSizes()) {
        EXPECT_EQ(size.width(), size.height());
        sides.append(size.width());
    }
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (QList<int>{16, 32, 48, 64, 128, 256}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Marrowfield's Tonewright ") + AppVersionShort());
    EXPECT_TRUE(AppVersion().startsWith(AppVersionShort() + QLatin1Char('.')));
    const auto *release = form.findChild<QLabel *>(QStringLiteral("verlabel"));
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->text(), QStringLiteral("Release ") + AppVersion());
}
