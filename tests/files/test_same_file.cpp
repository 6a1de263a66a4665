// Whether two paths name one file: every spelling of a path, and a link to a
// file, name that file; two files of one name in two directories do not.
#include "files/core/FileKey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// label becomes the test instance's name through the name generator passed to
// INSTANTIATE_TEST_SUITE_P.
struct SameFileCase {
    const char *label;
    const char *a; // relative to the scratch directory
    const char *b;
    bool same;
};

class SameFileTest : public ::testing::TestWithParam<SameFileCase> {
protected:
    // Each test gets a fresh scratch tree: one/sub and two hold an empty song.mp3 each,
    // two/link.mp3 links to one/song.mp3, and via links to the directory one.
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        QDir(scratch.path()).mkpath(QStringLiteral("one/sub"));
        QDir(scratch.path()).mkpath(QStringLiteral("two"));
        // Opening for writing creates the empty file, and it closes when file leaves scope.
        for (const char *name : {"one/song.mp3", "two/song.mp3"}) {
            QFile file(scratch.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // QFile::link makes a symbolic link on Unix, so both the file link and the directory link
        // resolve to the originals.
        ASSERT_TRUE(QFile::link(scratch.filePath(QStringLiteral("one/song.mp3")),
                                scratch.filePath(QStringLiteral("two/link.mp3"))));
        ASSERT_TRUE(
            QFile::link(scratch.filePath(QStringLiteral("one")), scratch.filePath(QStringLiteral("via"))));
    }

    // Joins with '/' without cleaning the path, so spellings such as "//" and "sub/.." reach
    // IsSameFile exactly as written.
    QString path(const char *relative) const
    {
        return scratch.path() + QLatin1Char('/') + QLatin1String(relative);
    }

    QTemporaryDir scratch;
};

} // namespace

// Runs both argument orders, because the answer must not depend on which path comes first.
TEST_P(SameFileTest, NamesOneFileWhateverTheSpelling)
{
    const SameFileCase &c = GetParam();
    EXPECT_EQ(IsSameFile(path(c.a), path(c.b)), c.same);
    EXPECT_EQ(IsSameFile(path(c.b), path(c.a)), c.same);
}

// NotYetThereSpelledTwice expects two spellings of a file that does not exist to match. OneMissing
// expects an existing file and a missing one not to.
INSTANTIATE_TEST_SUITE_P(
    Paths, SameFileTest,
    ::testing::Values(SameFileCase{"Itself", "one/song.mp3", "one/song.mp3", true},
                      SameFileCase{"ThroughDotDot", "one/song.mp3", "one/sub/../song.mp3", true},
                      SameFileCase{"DoubledSeparator", "one/song.mp3", "one//song.mp3", true},
                      SameFileCase{"ThroughALinkedDirectory", "one/song.mp3", "via/song.mp3", true},
                      SameFileCase{"ALinkToIt", "one/song.mp3", "two/link.mp3", true},
                      SameFileCase{"NotYetThereSpelledTwice", "one/new.wav", "one/sub/../new.wav", true},
                      SameFileCase{"SameNameOtherDirectory", "one/song.mp3", "two/song.mp3", false},
                      SameFileCase{"OneMissing", "one/song.mp3", "one/missing.mp3", false}),
    [](const ::testing::TestParamInfo<SameFileCase> &info) { return std::string(info.param.label); });
