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
