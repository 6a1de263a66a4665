/*
 * Checks ConvertWorkspace, the private working directory a conversion keeps its temporary WAV in.
 * make takes an existing temporary directory and returns an empty string on success or a reason
 * text; path then gives a new directory with a trailing slash, and is empty before make, after a
 * failed make and after remove. temporaryWavFor maps a source name to its WAV inside that
 * directory, and remove, like destruction, takes the directory with all it holds, unlinking links
 * instead of following them. A live workspace holds an flock on its directory, and make clears
 * same-owner leftovers nobody locks. Each test works in a fresh scratch tree.
 */
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "FileAccess.h"

#include "convert/core/ConvertWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty when the file cannot be opened, so a missing file never equals expected bytes.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a directory, hidden ones included.
QStringList EntriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// temp has no trailing slash; the tests pass it to make both with one and without.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        temp = scratch.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(temp));
    }

    QTemporaryDir scratch;
    QString temp;
};

TEST_F(WorkspaceTest, TemporaryWavLiesInAFreshPrivateDirectoryUnderTheSourcesName)
{
    ConvertWorkspace workspace;
    ASSERT_EQ(workspace.make(temp + QLatin1Char('/')), QString());
    const QString dir = workspace.path();
    EXPECT_TRUE(dir.startsWith(temp + QLatin1Char('/') + ConvertWorkspace::NamePrefix)) << dir.toStdString();
    EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
    // Exactly one level below temp: for temp "/s/tmp" with 2 slashes, the path "/s/tmp/<prefix>…/"
    // has 4.
    EXPECT_EQ(dir.count(QLatin1Char('/')), temp.count(QLatin1Char('/')) + 2);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Masking with 07777 keeps the special bits too, so 0700 means owner-only access and no
    // setuid, setgid or sticky bit.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // Only the last suffix is replaced by .wav and the case of the name is kept, so "b.c.mpga"
    // gives "b.c.wav" and "SONG.MP3" gives "SONG.wav".
    EXPECT_EQ(workspace.temporaryWavFor(QStringLiteral("/music/song.mp3")), dir + QStringLiteral("song.wav"));
    EXPECT_EQ(workspace.temporaryWavFor(QStringLiteral("/music/SONG.MP3")), dir + QStringLiteral("SONG.wav"));
    EXPECT_EQ(workspace.temporaryWavFor(QStringLiteral("/a/clip.mpeg")), dir + QStringLiteral("clip.wav"));
    EXPECT_EQ(workspace.temporaryWavFor(QStringLiteral("/a/b.c.mpga")), dir + QStringLiteral("b.c.wav"));
}

TEST_F(WorkspaceTest, TwoWorkspacesAreDistinctAndEachGoesWithWhatItHolds)
{
    QString first;
    {
        ConvertWorkspace one;
        ConvertWorkspace two;
        ASSERT_EQ(one.make(temp), QString());
        ASSERT_EQ(two.make(temp), QString());
        first = one.path();
        EXPECT_NE(one.path(), two.path());
        ASSERT_TRUE(fixtures::WriteBytes(one.temporaryWavFor(QStringLiteral("/m/song.mp3")), "RIFF"));
        // A hidden entry beside the WAV must go with the directory too.
        ASSERT_TRUE(fixtures::WriteBytes(one.path() + QStringLiteral(".song.wav.tonewright-part"), "RIFF"));
        one.remove();
        EXPECT_FALSE(QFileInfo::exists(first));
        EXPECT_TRUE(one.path().isEmpty());
        // Only two's directory is left after one's remove.
        EXPECT_EQ(EntriesOf(temp).size(), 1);
    }
    // The second one went with its destruction.
    EXPECT_TRUE(EntriesOf(temp).isEmpty()) << EntriesOf(temp).join(' ').toStdString();
}

TEST_F(WorkspaceTest, OnlyAnExistingTemporaryDirectoryTakesOne)
{
    ConvertWorkspace workspace;
    const QString missing = scratch.filePath(QStringLiteral("gone/"));
    EXPECT_EQ(workspace.make(missing),
              QStringLiteral("the temporary directory ") + missing + QStringLiteral(" does not exist"));
    // A failed make neither creates the missing directory nor leaves a path behind.
    EXPECT_FALSE(QFileInfo::exists(missing)); // the user's directory is never made
    EXPECT_TRUE(workspace.path().isEmpty());
    // An empty path is refused with the same lead text.
    EXPECT_TRUE(workspace.make(QString()).startsWith(QStringLiteral("the temporary directory ")));

    const QString file = scratch.filePath(QStringLiteral("a file"));
    ASSERT_TRUE(fixtures::WriteBytes(file, "x"));
    // A plain file in place of the directory is reported as not existing.
    EXPECT_TRUE(workspace.make(file).endsWith(QStringLiteral(" does not exist")));
}

// A directory of the old fixed name that someone else prepared, open to all
// and holding links to a user's files, is never used: the workspace is a new
// directory beside it, and nothing of the prepared one changes.
TEST_F(WorkspaceTest, APreparedDirectoryOfAnotherUserIsNeitherUsedNorFollowed)
{
    const QString prepared = temp + QStringLiteral("/.tonewright-convert");
    ASSERT_TRUE(fixtures::MakeForeignSharedDirectory(prepared));
    const QString own = scratch.filePath(QStringLiteral("own.wav"));
    ASSERT_TRUE(fixtures::WriteBytes(own, "the user's own file"));
    // The prepared directory holds a link named like the WAV a workspace would write, pointing at
    // the user's file.
    ASSERT_TRUE(QFile::link(own, prepared + QStringLiteral("/song.wav")));

    ConvertWorkspace workspace;
    ASSERT_EQ(workspace.make(temp), QString());
    EXPECT_NE(workspace.path(), prepared + QLatin1Char('/'));
    EXPECT_FALSE(
        workspace.temporaryWavFor(QStringLiteral("/m/song.mp3")).startsWith(prepared + QLatin1Char('/')));
    workspace.remove();

    // After remove only the prepared directory remains, with its link and its target unchanged.
    EXPECT_EQ(EntriesOf(temp), QStringList{QStringLiteral(".tonewright-convert")});
    EXPECT_EQ(EntriesOf(prepared), QStringList{QStringLiteral("song.wav")});
    EXPECT_TRUE(QFileInfo(prepared + QStringLiteral("/song.wav")).isSymLink());
    EXPECT_EQ(Bytes(own), "the user's own file");
}

// What lies in the workspace is unlinked, never followed: a link to a
// directory or a file elsewhere leaves its target as it was.
TEST_F(WorkspaceTest, RemovingNeverFollowsALink)
{
    const QString elsewhere = scratch.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(fixtures::WriteBytes(elsewhere + QStringLiteral("/keep.wav"), "keep"));
    ConvertWorkspace workspace;
    ASSERT_EQ(workspace.make(temp), QString());
    // One link to a directory and one to a file inside the workspace; remove must unlink both and
    // leave elsewhere and keep.wav alone.
    ASSERT_TRUE(QFile::link(elsewhere, workspace.path() + QStringLiteral("dir")));
    ASSERT_TRUE(
        QFile::link(elsewhere + QStringLiteral("/keep.wav"), workspace.path() + QStringLiteral("song.wav")));
    workspace.remove();
    EXPECT_TRUE(EntriesOf(temp).isEmpty()) << EntriesOf(temp).join(' ').toStdString();
    EXPECT_EQ(Bytes(elsewhere + QStringLiteral("/keep.wav")), "keep");
}

// A workspace a killed run left (nobody holds its lock) goes when the next
// one is made there; a live one and one of another user stay.
TEST_F(WorkspaceTest, LeftoversOfKilledRunsGoWhenTheNextOneIsMade)
{
    const QString leftover =
        temp + QLatin1Char('/') + ConvertWorkspace::NamePrefix + QStringLiteral("Killed");
    ASSERT_TRUE(QDir().mkpath(leftover));
    ASSERT_TRUE(fixtures::WriteBytes(leftover + QStringLiteral("/song.wav"), "RIFF"));
    const QString elsewhere = scratch.filePath(QStringLiteral("keep.wav"));
    ASSERT_TRUE(fixtures::WriteBytes(elsewhere, "keep"));
    // The leftover holds a link leading outside, so clearing it must unlink rather than follow.
    ASSERT_TRUE(QFile::link(elsewhere, leftover + QStringLiteral("/.song.wav.tonewright-part")));
    const QString foreign = temp + QLatin1Char('/') + ConvertWorkspace::NamePrefix + QStringLiteral("Others");
    ASSERT_TRUE(QDir().mkpath(foreign));
    // Giving the directory to another owner needs privilege, so this step succeeds only when the
    // test runs as root.
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    // live keeps its lock, so next must leave it alone.
    ConvertWorkspace live;
    ASSERT_EQ(live.make(temp), QString());

    ConvertWorkspace next;
    ASSERT_EQ(next.make(temp), QString());

    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(Bytes(elsewhere), "keep");
    EXPECT_TRUE(QFileInfo(foreign).isDir());
    EXPECT_TRUE(QFileInfo(live.path()).isDir());
    // Three entries remain: the foreign one, live's and next's.
    EXPECT_EQ(EntriesOf(temp).size(), 3) << EntriesOf(temp).join(' ').toStdString();
}

// A clean-up of leftovers can tell a live workspace by its lock.
TEST_F(WorkspaceTest, IsLockedWhileItLives)
{
    ConvertWorkspace workspace;
    ASSERT_EQ(workspace.make(temp), QString());
    const QByteArray dir = QFile::encodeName(workspace.path());
    // A second open of the directory is a separate open file description, so its flock conflicts
    // with the workspace's lock even within this process.
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // With LOCK_NB a lock already held fails at once with EWOULDBLOCK instead of waiting.
    EXPECT_EQ(errno, EWOULDBLOCK);
    workspace.remove();
    // After remove the lock is released; fd still refers to the removed directory and can take the
    // lock.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0); // the removed directory is free
    ::close(fd);
}

TEST_F(WorkspaceTest, AWriteProtectedTemporaryDirectoryGivesTheSystemsReason)
{
    ConvertWorkspace workspace;
    QString why;
    {
        // The protection lasts only for the make call and ends at the closing brace, before the
        // checks.
        const fixtures::WriteProtectedDirectory locked(temp);
        ASSERT_TRUE(locked.active());
        why = workspace.make(temp);
    }
    // The reason names the temporary directory and ends with the system's error text in
    // parentheses.
    EXPECT_TRUE(
        why.startsWith(QStringLiteral("no working directory could be made in the temporary directory ") + temp
                       + QStringLiteral(" (")))
        << why.toStdString();
    EXPECT_TRUE(why.endsWith(QLatin1Char(')')));
    // A failed make leaves no path and creates nothing in temp.
    EXPECT_TRUE(workspace.path().isEmpty());
    EXPECT_TRUE(EntriesOf(temp).isEmpty());
}

} // namespace
