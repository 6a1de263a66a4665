// What runs that never came back leave in a directory is tidied, and what a
// live run holds is never touched.
#include "QtPrinting.h"

#include "AudioFixtures.h"

#include "files/core/Leftovers.h"
#include "files/core/PublishFile.h"
#include "files/core/StagingDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList EntriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                     | QDir::NoDotAndDotDot);
}

class Leftovers : public ::testing::Test {
protected:
    QString path(const QString &name) const { return scratch.path() + QLatin1Char('/') + name; }

    // A staging directory a killed run left: its lock file, unlocked, and a file.
    QString deadStaging(const QString &suffix, bool withLock = true)
    {
        const QString dir = path(StagingDirectory::NamePrefix + suffix);
        EXPECT_TRUE(QDir().mkpath(dir));
        EXPECT_TRUE(fixtures::WriteBytes(dir + QStringLiteral("/song.mp3"), "half"));
        if (withLock) {
            EXPECT_TRUE(fixtures::WriteBytes(dir + QLatin1Char('/') + StagingDirectory::LockName, {}));
        }
        return dir;
    }

    QTemporaryDir scratch;
};

TEST_F(Leftovers, UnlockedStagingDirectoriesAndPartFilesGoLockedOnesStay)
{
    deadStaging(QStringLiteral("aaaaaa"));
    deadStaging(QStringLiteral("bbbbbb"), false); // killed before its lock existed
    QString why;
    const std::unique_ptr<StagingDirectory> live = StagingDirectory::make(scratch.path(), &why);
    ASSERT_TRUE(live) << why.toStdString();
    ASSERT_TRUE(fixtures::WriteBytes(live->path() + QStringLiteral("song.mp3"), "being written"));
    ASSERT_TRUE(fixtures::WriteBytes(path(QStringLiteral(".dead.wav.tonewright-part")), "dead"));
    const QString held = path(QStringLiteral(".held.wav.tonewright-part"));
    ASSERT_TRUE(fixtures::WriteBytes(held, "held"));
    // Another instance's writer holds its part file locked.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_TRUE(fixtures::WriteBytes(path(QStringLiteral("song.mp3")), "a user's file"));

    TidyLeftovers(scratch.path() + QLatin1Char('/'));
    ::close(fd);

    const QString liveName = QDir(live->path()).dirName();
    EXPECT_EQ(
        EntriesOf(scratch.path()),
        (QStringList{QStringLiteral(".held.wav.tonewright-part"), liveName, QStringLiteral("song.mp3")}));
    EXPECT_EQ(Bytes(live->path() + QStringLiteral("song.mp3")), QByteArray("being written"));
    EXPECT_EQ(Bytes(held), QByteArray("held"));
    EXPECT_EQ(Bytes(path(QStringLiteral("song.mp3"))), QByteArray("a user's file"));
}

// A link under a leftover's name is not ours: it stays, and what it points
// to is never followed, removed or locked.
TEST_F(Leftovers, LinksUnderLeftoverNamesAreLeftAlone)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + QStringLiteral("/precious");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(fixtures::WriteBytes(target + QStringLiteral("/file"), "keep"));
    ASSERT_TRUE(fixtures::WriteBytes(target + QLatin1Char('/') + StagingDirectory::LockName, {}));
    ASSERT_TRUE(QFile::link(target, path(StagingDirectory::NamePrefix + QStringLiteral("linked"))));
    ASSERT_TRUE(
        QFile::link(target + QStringLiteral("/file"), path(QStringLiteral(".x.wav.tonewright-part"))));

    TidyLeftovers(scratch.path());

    EXPECT_EQ(EntriesOf(target), (QStringList{StagingDirectory::LockName, QStringLiteral("file")}));
    EXPECT_EQ(Bytes(target + QStringLiteral("/file")), QByteArray("keep"));
    EXPECT_EQ(EntriesOf(scratch.path()).size(), 2);
}

// A file an earlier version set aside goes back under its name, and never
// over a file of that name.
TEST_F(Leftovers, AsideFilesGoBackOnlyWhereTheirNameIsFree)
{
    ASSERT_TRUE(fixtures::WriteBytes(path(QStringLiteral(".free.mp3.tonewright-aside")), "the original"));
    ASSERT_TRUE(fixtures::WriteBytes(path(QStringLiteral(".taken.mp3.tonewright-aside")), "the older one"));
    ASSERT_TRUE(fixtures::WriteBytes(path(QStringLiteral("taken.mp3")), "the newer one"));

    TidyLeftovers(scratch.path());

    EXPECT_EQ(EntriesOf(scratch.path()),
              (QStringList{QStringLiteral(".taken.mp3.tonewright-aside"), QStringLiteral("free.mp3"),
                           QStringLiteral("taken.mp3")}));
    EXPECT_EQ(Bytes(path(QStringLiteral("free.mp3"))), QByteArray("the original"));
    EXPECT_EQ(Bytes(path(QStringLiteral("taken.mp3"))), QByteArray("the newer one"));
    EXPECT_EQ(Bytes(path(QStringLiteral(".taken.mp3.tonewright-aside"))), QByteArray("the older one"));
}

// A staging directory is private, holds its lock while it lives and leaves
// nothing behind.
TEST_F(Leftovers, AStagingDirectoryIsPrivateLockedAndGoesWithItsRun)
{
    QString why;
    auto staging = StagingDirectory::make(scratch.path(), &why);
    ASSERT_TRUE(staging) << why.toStdString();
    EXPECT_TRUE(staging->path().endsWith(QLatin1Char('/')));
    EXPECT_EQ(QFileInfo(staging->path()).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    const int fd =
        ::open(QFile::encodeName(staging->path() + StagingDirectory::LockName).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    ASSERT_TRUE(fixtures::WriteBytes(staging->path() + QStringLiteral(".song.mp3.tonewright-part"), "x"));
    staging.reset();
    EXPECT_TRUE(EntriesOf(scratch.path()).isEmpty());

    EXPECT_FALSE(StagingDirectory::make(path(QStringLiteral("missing")), &why));
    EXPECT_FALSE(why.isEmpty());
}

// Publishing replaces the file of the final name in one step, also in an
// output directory reached through a link.
TEST_F(Leftovers, PublishingReplacesTheFinalNameInOneStep)
{
    QString why;
    const QString real = path(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, path(QStringLiteral("linked"))));
    const QString out = path(QStringLiteral("linked/song.mp3"));
    ASSERT_TRUE(fixtures::WriteBytes(out, "old"));
    auto staging = StagingDirectory::make(path(QStringLiteral("linked")), &why);
    ASSERT_TRUE(staging) << why.toStdString();
    ASSERT_TRUE(fixtures::WriteBytes(staging->path() + QStringLiteral("song.mp3"), "new"));

    EXPECT_EQ(PublishFile(staging->path() + QStringLiteral("song.mp3"), out), QString());
    staging.reset();

    EXPECT_EQ(Bytes(out), QByteArray("new"));
    EXPECT_EQ(EntriesOf(real), QStringList{QStringLiteral("song.mp3")});
    EXPECT_FALSE(PublishFile(path(QStringLiteral("missing.mp3")), out).isEmpty());
    EXPECT_EQ(Bytes(out), QByteArray("new"));
}

} // namespace
