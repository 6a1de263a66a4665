#include "QtPrinting.h"

#include "AudioFixtures.h"

#include "convert/core/ConvertWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ConvertWorkspace, TemporaryWavLiesInTheConversionsOwnDirectoryUnderTheSourcesName)
{
    EXPECT_EQ(TemporaryWavFor(QStringLiteral("/tmp/"), QStringLiteral("/music/song.mp3")),
              QStringLiteral("/tmp/.tonewright-convert/song.wav"));
    EXPECT_EQ(TemporaryWavFor(QStringLiteral("/tmp"), QStringLiteral("/music/SONG.MP3")),
              QStringLiteral("/tmp/.tonewright-convert/SONG.wav"));
    EXPECT_EQ(TemporaryWavFor(QStringLiteral("/"), QStringLiteral("/a/clip.mpeg")),
              QStringLiteral("/.tonewright-convert/clip.mwav"));
}

TEST(ConvertWorkspace, PreparingMakesTheDirectoryOnlyBelowAnExistingTemporaryDirectory)
{
    QTemporaryDir scratch;
    const QString temp = scratch.path() + QStringLiteral("/tmp/");
    EXPECT_TRUE(PrepareConvertWorkDir(temp).startsWith(QStringLiteral("the temporary directory ")));
    EXPECT_FALSE(QFileInfo::exists(temp));   // the user's directory is never made

    QDir().mkpath(temp);
    EXPECT_EQ(PrepareConvertWorkDir(temp), QString());
    EXPECT_TRUE(QFileInfo(ConvertWorkDir(temp)).isDir());
    EXPECT_EQ(PrepareConvertWorkDir(temp), QString());   // there already

    TidyConvertWorkDir(temp);
    EXPECT_FALSE(QFileInfo::exists(ConvertWorkDir(temp)));
}

TEST(ConvertWorkspace, TidyingKeepsADirectoryThatHoldsAFile)
{
    QTemporaryDir scratch;
    ASSERT_EQ(PrepareConvertWorkDir(scratch.path()), QString());
    const QString partial = ConvertWorkDir(scratch.path()) + QStringLiteral("song.wav");
    ASSERT_TRUE(fixtures::WriteBytes(partial, "RIFF"));
    TidyConvertWorkDir(scratch.path());
    EXPECT_TRUE(QFileInfo::exists(partial));
}

// Something of that name that is not a plain directory of the conversion's
// own (a file, a link to elsewhere) is refused, never written through.
TEST(ConvertWorkspace, ANameThatIsNotItsOwnDirectoryIsRefused)
{
    QTemporaryDir scratch;
    const QString work = ConvertWorkDir(scratch.path()).chopped(1);
    ASSERT_TRUE(fixtures::WriteBytes(work, "a file"));
    EXPECT_TRUE(PrepareConvertWorkDir(scratch.path()).contains(QStringLiteral("not a directory")));
    ASSERT_TRUE(QFile::remove(work));
    QDir().mkpath(scratch.path() + QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QFile::link(scratch.path() + QStringLiteral("/elsewhere"), work));
    EXPECT_TRUE(PrepareConvertWorkDir(scratch.path()).contains(QStringLiteral("not a directory")));
}

} // namespace
