// The decoder's file output writes its part file afresh and under a lock, and
// deals with it on Close by how the decode ended: what had the final name
// stays unless a whole successor replaces it.
#include "AudioFixtures.h"
#include "QtPrinting.h"

#include "decode/core/PcmFileOutput.h"
#include "files/core/PartialName.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

using Ending = PcmFileOutput::Ending;

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 WavFrames(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    sf_close(file);
    return info.frames;
}

class PartFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        target = dir.filePath(QStringLiteral("song.wav"));
        partial = PartialNameFor(target);
    }

    // 100 frames of mono samples.
    QString writeSamples(PcmFileOutput &output)
    {
        const std::vector<qint16> samples(100, 1000);
        QString failed = output.setFormat(8000, 1);
        if (failed.isEmpty())
            failed = output.Write(samples.data(), samples.size());
        return failed;
    }

    QTemporaryDir dir;
    QString target;
    QString partial;
};

struct EndingCase {
    const char *name;
    Ending ending;
    bool existing;      // a file has the final name before
    qint64 framesAfter; // of the final name afterwards; -1: the earlier file, or none
};

void PrintTo(const EndingCase &c, std::ostream *out)
{
    *out << c.name;
}

class PartFileEndings : public PartFileTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(PartFileEndings, CloseNamesOrRemovesThePartFile)
{
    const EndingCase &c = GetParam();
    if (c.existing) {
        ASSERT_TRUE(fixtures::WriteBytes(target, "an earlier output"));
    }
    PcmFileOutput output;
    ASSERT_EQ(output.create(OutputTarget::Format::Wav, target), QString());
    ASSERT_EQ(writeSamples(output), QString());
    EXPECT_EQ(Bytes(target), c.existing ? QByteArray("an earlier output") : QByteArray());
    output.setEnding(c.ending);
    EXPECT_EQ(output.close(), QString());

    EXPECT_FALSE(QFileInfo::exists(partial));
    if (c.framesAfter >= 0) {
        EXPECT_EQ(WavFrames(target), c.framesAfter);
    } else if (c.existing) {
        EXPECT_EQ(Bytes(target), "an earlier output");
    } else {
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartFileEndings,
    ::testing::Values(EndingCase{"WholeReplacesAnEarlierFile", Ending::Replace, true, 100},
                      EndingCase{"WholeTakesAFreeName", Ending::Replace, false, 100},
                      EndingCase{"CutShortKeepsAnEarlierFile", Ending::KeepIfFree, true, -1},
                      EndingCase{"CutShortTakesAFreeName", Ending::KeepIfFree, false, 100},
                      EndingCase{"DroppedKeepsAnEarlierFile", Ending::Drop, true, -1},
                      EndingCase{"DroppedLeavesNothing", Ending::Drop, false, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PartFileTest, AFailedFileIsRemovedWhateverItsEnding)
{
    ASSERT_TRUE(fixtures::WriteBytes(target, "an earlier output"));
    PcmFileOutput output;
    ASSERT_EQ(output.create(OutputTarget::Format::Raw, target), QString());
    output.setEnding(Ending::Replace);
    // The part file's name goes before the samples are flushed: the rename fails.
    ASSERT_TRUE(QFile::remove(partial));
    ASSERT_EQ(writeSamples(output), QString());
    EXPECT_FALSE(output.close().isEmpty());
    EXPECT_EQ(Bytes(target), "an earlier output");
}

// A link planted under the part file's name is neither written through nor
// taken away; the decode fails with a reason that names it.
TEST_F(PartFileTest, ALinkAtThePartNameIsNeitherFollowedNorRemoved)
{
    const QString own = dir.filePath(QStringLiteral("own.txt"));
    ASSERT_TRUE(fixtures::WriteBytes(own, "the user's own file"));
    ASSERT_TRUE(QFile::link(own, partial));
    {
        PcmFileOutput output;
        const QString failed = output.create(OutputTarget::Format::Wav, target);
        writeSamples(output);
        output.close();
        EXPECT_TRUE(failed.startsWith(partial + QStringLiteral(" is in the way"))) << failed.toStdString();
    }
    EXPECT_EQ(Bytes(own), "the user's own file");
    EXPECT_TRUE(QFileInfo(partial).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A part file a killed run left is replaced by a new file, never reused: a
// second name of another file (a hard link) keeps that file as it was.
TEST_F(PartFileTest, ALeftoverPartFileIsReplacedNeverReused)
{
    const QString own = dir.filePath(QStringLiteral("own.txt"));
    ASSERT_TRUE(fixtures::WriteBytes(own, "the user's own file"));
    ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(partial).constData()), 0);
    {
        PcmFileOutput output;
        ASSERT_EQ(output.create(OutputTarget::Format::Wav, target), QString());
        ASSERT_EQ(writeSamples(output), QString());
        output.close();
    }
    EXPECT_EQ(Bytes(own), "the user's own file");
    EXPECT_FALSE(QFileInfo::exists(partial));
}

// The lock tells a clean-up of leftovers that the part file is alive: it is
// held from the file's creation until Close has named or removed it, and a
// part file another run holds is left alone.
TEST_F(PartFileTest, ThePartFileIsLockedWhileItLivesAndALockedOneIsLeftAlone)
{
    PcmFileOutput output;
    ASSERT_EQ(output.create(OutputTarget::Format::Wav, target), QString());
    const int fd = ::open(QFile::encodeName(partial).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);

    // A second output aimed at the same name finds it held.
    PcmFileOutput second;
    const QString failed = second.create(OutputTarget::Format::Wav, target);
    EXPECT_TRUE(failed.startsWith(partial + QStringLiteral(" is in the way"))) << failed.toStdString();

    ASSERT_EQ(writeSamples(output), QString());
    output.setEnding(Ending::Replace);
    EXPECT_EQ(output.close(), QString());
    EXPECT_EQ(WavFrames(target), 100);
    EXPECT_FALSE(QFileInfo::exists(partial));
    ::close(fd);
}

} // namespace
