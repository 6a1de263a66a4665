#include "queues/core/JobList.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

TEST(JobList, DuplicateTestIgnoresCaseOfAsciiLettersOnly)
{
    JobList queue;
    EXPECT_TRUE(queue.addFile(QStringLiteral("/m/Song.wav"), QStringLiteral("Song.wav")));
    EXPECT_FALSE(queue.addFile(QStringLiteral("/M/SONG.WAV"), QStringLiteral("SONG.WAV")));
    // Non-ASCII letters are compared exactly.
    EXPECT_TRUE(queue.addFile(QStringLiteral("/m/ä.wav"), QStringLiteral("ä.wav")));
    EXPECT_TRUE(queue.addFile(QStringLiteral("/m/Ä.wav"), QStringLiteral("Ä.wav")));
    EXPECT_EQ(queue.count(), 3);
    EXPECT_EQ(queue.rowCount(), 3);
}

TEST(JobList, ListsStayAlignedAndRemovedPathsCanBeQueuedAgain)
{
    JobList queue;
    for (int i = 0; i < 5; ++i)
        queue.addFile(QStringLiteral("/d/%1.wav").arg(i), QStringLiteral("%1.wav").arg(i));
    queue.removeAt(3);
    queue.removeAt(1);
    queue.removeFirst();
    ASSERT_EQ(queue.count(), 2);
    EXPECT_EQ(queue.fullPaths(), (QStringList{QStringLiteral("/d/2.wav"), QStringLiteral("/d/4.wav")}));
    EXPECT_EQ(queue.shortNames(), (QStringList{QStringLiteral("2.wav"), QStringLiteral("4.wav")}));
    EXPECT_EQ(queue.data(queue.index(1)).toString(), QStringLiteral("4.wav"));
    EXPECT_TRUE(queue.addFile(QStringLiteral("/D/1.WAV"), QStringLiteral("1.WAV")));
    EXPECT_FALSE(queue.contains(QStringLiteral("/d/0.wav")));
}

namespace {

JobList &FiveEntries(JobList &queue)
{
    for (int i = 0; i < 5; ++i)
        queue.addFile(QStringLiteral("/d/%1.wav").arg(i), QStringLiteral("%1.wav").arg(i));
    return queue;
}

} // namespace

// Scattered rows go in one pass: the others keep their order, the removed
// paths can be queued again, and a view sees one reset, then the rows.
TEST(JobList, RemoveRowsDeletesScatteredEntriesInOneReset)
{
    struct Case {
        QList<int> rows;
        QStringList left;
    };
    const QList<Case> cases = {
        {{1, 3}, {"0", "2", "4"}}, {{0}, {"1", "2", "3", "4"}}, {{4}, {"0", "1", "2", "3"}},
        {{0, 2, 4}, {"1", "3"}},   {{1, 2, 3}, {"0", "4"}},     {{0, 1, 2, 3, 4}, {}},
    };
    for (const Case &c : cases) {
        JobList queue;
        FiveEntries(queue);
        int resets = 0, rowNotices = 0;
        QList<int> announced;
        QObject::connect(&queue, &QAbstractItemModel::modelReset, [&] { ++resets; });
        QObject::connect(&queue, &QAbstractItemModel::rowsRemoved, [&] { ++rowNotices; });
        QObject::connect(&queue, &JobList::entriesRemoved, [&](const QList<int> &rows) { announced = rows; });
        queue.removeRows(c.rows);
        QStringList paths, names;
        for (const QString &n : c.left) {
            paths << QStringLiteral("/d/%1.wav").arg(n);
            names << QStringLiteral("%1.wav").arg(n);
        }
        EXPECT_EQ(queue.fullPaths(), paths);
        EXPECT_EQ(queue.shortNames(), names);
        EXPECT_EQ(queue.rowCount(), names.size());
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(rowNotices, 0);
        EXPECT_EQ(announced, c.rows);
        for (int row : c.rows)
            EXPECT_FALSE(queue.contains(QStringLiteral("/D/%1.WAV").arg(row)));
        for (const QString &path : paths)
            EXPECT_TRUE(queue.contains(path));
        EXPECT_TRUE(queue.addFile(QStringLiteral("/d/%1.wav").arg(c.rows.first()), QStringLiteral("again")));
    }
}

TEST(JobList, RemovingNothingChangesNothing)
{
    JobList queue;
    FiveEntries(queue);
    int resets = 0;
    QObject::connect(&queue, &QAbstractItemModel::modelReset, [&] { ++resets; });
    queue.removeRows({});
    EXPECT_EQ(queue.count(), 5);
    EXPECT_EQ(resets, 0);
}

// The entry that a row showed before a removal: its own new row, or where a
// removed one was, the next entry that stayed, else the last one.
TEST(JobList, RowAfterRemovalFollowsTheEntryOrItsSuccessor)
{
    struct Case {
        int row;
        QList<int> removed;
        int countAfter;
        int expected;
    };
    const QList<Case> cases = {
        {0, {1, 3}, 3, 0}, // before every removed row: unchanged
        {2, {1, 3}, 3, 1}, // kept, one removed row before it
        {4, {1, 3}, 3, 2}, // kept, two before it
        {1, {1, 3}, 3, 1}, // removed: the next kept entry (old row 2)
        {3, {1, 3}, 3, 2}, // removed: old row 4
        {4, {3, 4}, 3, 2}, // removed at the end: the last entry
        {2, {0, 1, 2, 3, 4}, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JobList::rowAfterRemoval(c.row, c.removed, c.countAfter), c.expected) << c.row;
}
