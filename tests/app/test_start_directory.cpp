#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The start directory is the directory of the program file itself, found
// through links (an installed program is started as /usr/bin/tonewright, a
// link into /usr/lib/tonewright/): neither the link's directory nor the
// directory the program was started from. Two links deep, relative and
// absolute, started from a third directory.
TEST(StartDirectory, IsTheProgramFilesDirectoryThroughLinks)
{
    QTemporaryDir links, elsewhere;
    ASSERT_TRUE(links.isValid() && elsewhere.isValid());
    const QString program = QStringLiteral(TW_PRINT_START_DIR);
    const QString first = links.filePath(QStringLiteral("lib/tonewright-link"));
    const QString second = links.filePath(QStringLiteral("bin/tonewright"));
    ASSERT_TRUE(QDir().mkpath(links.filePath(QStringLiteral("lib"))));
    ASSERT_TRUE(QDir().mkpath(links.filePath(QStringLiteral("bin"))));
    ASSERT_TRUE(QFile::link(program, first));
    ASSERT_TRUE(QFile::link(QStringLiteral("../lib/tonewright-link"), second));

    QProcess process;
    process.setWorkingDirectory(elsewhere.path());
    process.start(second, {});
    ASSERT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitCode(), 0);

    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()),
              QFileInfo(program).canonicalPath() + QLatin1Char('/'));
}
