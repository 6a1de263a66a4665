/*
 * These tests check that the queue helpers keep a PendingTagSet in step with a JobList. An add
 * that the queue takes also appends one entry to the set, and an add it refuses leaves both
 * unchanged. Removing rows deletes the same positions from both. The local Paths helper turns the
 * set into its source paths, so it can be compared directly with queue.fullPaths().
 */
#include "tags/core/QueueTags.h"

#include "QtPrinting.h"
#include "TagFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Collects each entry's sourcePath in set order, which is the same order that fullPaths() reports
// for the queue.
QStringList Paths(const PendingTagSet &set)
{
    QStringList paths;
    for (int i = 0; i < set.count(); ++i)
        paths << set.at(i).sourcePath;
    return paths;
}
} // namespace

TEST(QueueTags, AddsAnEntryOnlyForFilesTheQueueTakes)
{
    JobList queue;
    PendingTagSet set;
    EXPECT_TRUE(AddToEncodeQueue(queue, set, QStringLiteral("/m/(A) B.wav"), QStringLiteral("(A) B.wav")));
    // This path differs from the first only in letter case, and the queue refuses it, so the set
    // must not gain an entry either; the comparison below checks that.
    EXPECT_FALSE(AddToEncodeQueue(queue, set, QStringLiteral("/M/(a) b.WAV"), QStringLiteral("(a) b.WAV")));
    EXPECT_TRUE(AddToEncodeQueue(queue, set, QStringLiteral("/m/C.wav"), QStringLiteral("C.wav")));
    EXPECT_EQ(Paths(set), queue.fullPaths());
    // The artist is taken from the parenthesised part of the name "(A) B.wav".
    EXPECT_EQ(set.at(0).artist, "A");
}

TEST(QueueTags, ConvertAddsReadTheSourceTagAndSurviveMissingFiles)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mp3"));
    // The file is a 300-byte body followed by a blank-padded tag block with the title "Song" and
    // genre 5.
    fixtures::Write(a, fixtures::Body(300) + fixtures::Block("TAG", "Song", "", "", "", "", 5, ' '));
    JobList queue;
    PendingTagSet set;
    Id3v1File tag;
    EXPECT_TRUE(AddToConvertQueue(queue, set, tag, a, QStringLiteral("a.mp3")));
    // A source that does not exist is still queued and still gets an entry, so a failed tag read
    // does not make the add fail.
    EXPECT_TRUE(AddToConvertQueue(queue, set, tag, dir.filePath(QStringLiteral("gone.mp3")),
                                  QStringLiteral("gone.mp3")));
    // Adding a path that is already queued is refused.
    EXPECT_FALSE(AddToConvertQueue(queue, set, tag, a, QStringLiteral("a.mp3")));
    EXPECT_EQ(Paths(set), queue.fullPaths());
    EXPECT_EQ(set.at(0).title, "Song");
    EXPECT_EQ(set.at(0).genre, 5);
}

TEST(QueueTags, RemovalsDeleteTheSameEntriesFromQueueAndSet)
{
    struct Case {
        QList<int> rows;
        QStringList left;
    };
    // Each case lists the rows to remove and the names left from files 0 to 4. Unordered rows and
    // duplicates such as {3, 1, 3} remove rows 1 and 3 once each, leaving 0, 2 and 4. Rows outside
    // 0..4 are ignored, and an empty list removes nothing.
    const QList<Case> cases = {
        {{1}, {"0", "2", "3", "4"}},
        {{1, 3}, {"0", "2", "4"}},
        {{3, 1, 3}, {"0", "2", "4"}},
        {{0, 1, 2, 3, 4}, {}},
        {{-1, 5, 9}, {"0", "1", "2", "3", "4"}},
        {{}, {"0", "1", "2", "3", "4"}},
    };
    for (const Case &c : cases) {
        JobList queue;
        PendingTagSet set;
        for (int i = 0; i < 5; ++i)
            AddToEncodeQueue(queue, set, QStringLiteral("/m/%1.wav").arg(i), QStringLiteral("%1.wav").arg(i));
        RemoveQueueEntries(queue, &set, c.rows);
        QStringList expected;
        for (const QString &n : c.left)
            expected << QStringLiteral("/m/%1.wav").arg(n);
        EXPECT_EQ(queue.fullPaths(), expected);
        EXPECT_EQ(Paths(set), expected);
        for (int i = 0; i < set.count(); ++i)
            EXPECT_EQ(set.at(i).title, c.left.at(i).toLatin1());
    }
}

TEST(QueueTags, TheDecodeQueueHasNoSet)
{
    JobList queue;
    queue.addFile(QStringLiteral("/m/a.mp3"), QStringLiteral("a.mp3"));
    queue.addFile(QStringLiteral("/m/b.mp3"), QStringLiteral("b.mp3"));
    // With a null set, only the queue loses the row.
    RemoveQueueEntries(queue, nullptr, {0});
    EXPECT_EQ(queue.fullPaths(), QStringList{QStringLiteral("/m/b.mp3")});
}
