/*
 * Tests the ID3v1 tag component against real files in a temporary directory: reading the last 128
 * bytes, the fallbacks for missing, too small or tagless files, the setters' cuts and callbacks,
 * and writing back in place or by appending. Each test builds its files with the fixture's make
 * and drives one Id3v1File through setFilename, the setters and writeTag. Tag-level problems
 * surface through error(), the system's reasons through fileError(), and the tests check both.
 * Later tests cut writes short with a file-size limit or a full private tmpfs volume, and match
 * the byte interface against the file interface.
 */
#include "tags/core/Id3v1File.h"

#include "QtPrinting.h"
#include "TagFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace fixtures;

namespace {
// The three texts error() is expected to hold: no such file, a file of 128 bytes or less, and a
// file whose last 128 bytes do not start with the exact marker.
const QString kNoFile = QStringLiteral("File does not exist!");
const QString kTooSmall = QStringLiteral("File too small to be a MP3 file!");
const QString kNoTag = QStringLiteral("MP3 does not contain a mp3 tag or wrong file format!");

// Each test gets a fresh temporary directory, removed with the fixture, and a default-constructed
// tag component.
class MP3TagFile : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Write truncates, so a name can be reused within a loop; the full path is returned for
    // setFilename.
    QString make(const QString &name, const QByteArray &bytes) const
    {
        Write(path(name), bytes);
        return path(name);
    }
    QTemporaryDir dir;
    Id3v1File tag;
};
} // namespace

// Genre 0 here differs from the 12 that any failed read leaves.
TEST_F(MP3TagFile, ANewComponentIsEmptyWithGenreZero)
{
    EXPECT_TRUE(tag.filename().isEmpty());
    EXPECT_FALSE(tag.valid());
    EXPECT_TRUE(tag.error().isEmpty());
    EXPECT_TRUE(tag.title().isEmpty());
    EXPECT_EQ(tag.genreID(), 0);
}

// The block is blank-padded, and the read strips the blanks, so each field compares equal to its
// bare text.
TEST_F(MP3TagFile, ReadsTheTagAtTheEndOfTheFile)
{
    const QString file =
        make(QStringLiteral("song.mp3"),
             Body(1000) + Block("TAG", "Title", "Artist", "Album", "1998", "Comment", 17, ' '));
    tag.setFilename(file);
    EXPECT_TRUE(tag.valid());
    EXPECT_EQ(tag.filename(), file);
    EXPECT_EQ(tag.title(), "Title");
    EXPECT_EQ(tag.artist(), "Artist");
    EXPECT_EQ(tag.album(), "Album");
    EXPECT_EQ(tag.year(), "1998");
    EXPECT_EQ(tag.comment(), "Comment");
    EXPECT_EQ(tag.genreID(), 17);
    EXPECT_TRUE(tag.error().isEmpty());
}

// A file needs more than 128 bytes for its last 128 to count as a tag, so a 128-byte file holding
// only a valid block is still too small; the marker must be exactly upper-case.
TEST_F(MP3TagFile, ReadDependsOnSizeAndExactMarker)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool valid;
        QString error;
        // Expected title: empty for a too-small file, the file's name for one without a tag, the
        // tag's title when valid.
        QByteArray title;
    };
    const QByteArray tagBlock = Block("TAG", "T", "", "", "", "", 1, ' ');
    const QList<Case> cases = {
        {"empty.mp3", QByteArray(), false, kTooSmall, ""},
        {"b127.mp3", Body(127), false, kTooSmall, ""},
        {"b128.mp3", Body(128), false, kTooSmall, ""},
        {"onlytag.mp3", tagBlock, false, kTooSmall, ""},
        {"b129.mp3", Body(129), false, kNoTag, "b129.mp3"},
        {"tag129.mp3", Body(1) + tagBlock, true, QString(), "T"},
        {"lower.mp3", Body(10) + Block("tag", "T", "", "", "", "", 1), false, kNoTag, "lower.mp3"},
        {"tagx.mp3", Body(10) + Block("TAx", "T", "", "", "", "", 1), false, kNoTag, "tagx.mp3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh component per case, because a read never clears the previous error and would
        // carry one case's text into the next.
        Id3v1File fresh;
        fresh.setFilename(make(QString::fromLatin1(c.name), c.bytes));
        EXPECT_EQ(fresh.valid(), c.valid);
        EXPECT_EQ(fresh.error(), c.error);
        EXPECT_EQ(fresh.title(), c.title);
        // A failed read leaves genre 12 whatever its cause; the valid block carries 1.
        EXPECT_EQ(fresh.genreID(), c.valid ? 1 : 12);
        // Every file here opens, so there is no system reason.
        EXPECT_TRUE(fresh.fileError().isEmpty());
    }
}

TEST_F(MP3TagFile, AFileWithoutATagGetsTheFirst30BytesOfItsName)
{
    const QString name = QStringLiteral("012345678901234567890123456789012345.mp3");
    // 36 digits plus ".mp3"; the title takes the first 30 characters of the bare name, not of the
    // full path.
    ASSERT_EQ(name.size(), 40);
    tag.setFilename(make(name, Body(500)));
    EXPECT_FALSE(tag.valid());
    EXPECT_EQ(tag.title(), name.left(30).toLatin1());
    EXPECT_TRUE(tag.artist().isEmpty());
    EXPECT_TRUE(tag.album().isEmpty());
    EXPECT_TRUE(tag.comment().isEmpty());
    EXPECT_TRUE(tag.year().isEmpty());
    EXPECT_EQ(tag.genreID(), 12);
    EXPECT_EQ(tag.error(), kNoTag);
}

// File names become Latin-1 bytes; characters outside Latin-1 become "?".
TEST_F(MP3TagFile, NonAsciiFileNamesBecomeLatin1Titles)
{
    struct Case {
        QString name;
        QByteArray title;
    };
    const QList<Case> cases = {
        {QStringLiteral("Übermäßig.mp3"),
         QByteArray("\xdc"
                    "berm\xe4\xdf"
                    "ig.mp3")},
        {QStringLiteral("夜 night.mp3"), QByteArray("? night.mp3")},
        // One "?" for a character beyond the 16-bit range, counted once.
        {QStringLiteral("\U0001F600") + QString(40, 'n') + QStringLiteral(".mp3"), "?" + QByteArray(29, 'n')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The same component is reused: each setFilename reads the new file and replaces the
        // title.
        tag.setFilename(make(c.name, Body(200)));
        EXPECT_EQ(tag.title(), c.title);
    }
}

// An empty name, a missing path and a directory all count as no file: the title stays empty
// instead of taking the name, and genre falls back to 12.
TEST_F(MP3TagFile, MissingFilesAndDirectoriesDoNotExist)
{
    for (const QString &name : {QString(), path(QStringLiteral("missing.mp3")), dir.path()}) {
        SCOPED_TRACE(name.toStdString());
        tag.setFilename(name);
        EXPECT_FALSE(tag.valid());
        EXPECT_EQ(tag.error(), kNoFile);
        EXPECT_TRUE(tag.title().isEmpty());
        EXPECT_EQ(tag.genreID(), 12);
    }
}

TEST_F(MP3TagFile, AReadNeverClearsTheLastError)
{
    tag.setFilename(path(QStringLiteral("missing.mp3")));
    tag.setFilename(make(QStringLiteral("ok.mp3"), Body(300) + Block("TAG", "T", "", "", "", "", 2)));
    // The second read succeeds, yet error() still holds the first read's text; clearFilename is
    // what empties it.
    EXPECT_TRUE(tag.valid());
    EXPECT_EQ(tag.error(), kNoFile);
}

// Only trailing blanks are stripped on read; NULs are kept, so a NUL-padded field reads as all 30
// bytes.
TEST_F(MP3TagFile, NulPaddedTextsKeepTheirNulsBlankPaddedOnesShrink)
{
    tag.setFilename(
        make(QStringLiteral("nul.mp3"), Body(300) + Block("TAG", "Hello", "", "", "", "", 0, '\0')));
    EXPECT_EQ(tag.title(), QByteArray("Hello") + QByteArray(25, '\0'));
    EXPECT_EQ(tag.comment(), QByteArray(30, '\0'));
    tag.setFilename(
        make(QStringLiteral("blank.mp3"), Body(300) + Block("TAG", "Hello", "", "", "", "", 0, ' ')));
    EXPECT_EQ(tag.title(), "Hello");
    EXPECT_TRUE(tag.comment().isEmpty());
}

// Genre numbers past the end of the name table (114) are read back unchanged.
TEST_F(MP3TagFile, GenreBytesAboveTheTableAreKept)
{
    tag.setFilename(make(QStringLiteral("g.mp3"), Body(300) + Block("TAG", "", "", "", "", "", 200)));
    EXPECT_EQ(tag.genreID(), 200);
}

// Texts are cut to 30 bytes and the year to 4 ("19999" becomes "1999"); each of the six setter
// calls raises onChange once with the component as sender.
TEST_F(MP3TagFile, SettersCutToTheFieldAndRaiseOnChange)
{
    int changes = 0;
    tag.onChange = [&](Id3v1File &sender) {
        EXPECT_EQ(&sender, &tag);
        ++changes;
    };
    tag.setTitle(QByteArray(40, 't'));
    tag.setArtist(QByteArray(31, 'a'));
    tag.setAlbum("Album");
    tag.setComment(QByteArray(30, 'c'));
    tag.setYear("19999");
    tag.setGenreID(255);
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(tag.title(), QByteArray(30, 't'));
    EXPECT_EQ(tag.artist(), QByteArray(30, 'a'));
    EXPECT_EQ(tag.album(), "Album");
    EXPECT_EQ(tag.year(), "1999");
    EXPECT_EQ(tag.genreID(), 255);
}

// setFilename reads and raises onFileNameChange each time, even for the same name. For an empty
// name onError fires first with the no-file text, then onFileNameChange with the component
// invalid.
TEST_F(MP3TagFile, CallbacksFollowEveryFilenameAssignment)
{
    QStringList events;
    tag.onFileNameChange = [&](Id3v1File &t) {
        events << QStringLiteral("name:") + (t.valid() ? "valid" : "invalid");
    };
    tag.onError = [&](Id3v1File &, const QString &error) { events << QStringLiteral("error:") + error; };
    const QString file = make(QStringLiteral("a.mp3"), Body(300) + Block("TAG", "", "", "", "", "", 1));
    tag.setFilename(file);
    tag.setFilename(file); // same name: read again
    tag.setFilename(QString());
    EXPECT_EQ(events, (QStringList{"name:valid", "name:valid", "error:" + kNoFile, "name:invalid"}));
}

// The old tag is overwritten in the last 128 bytes, so the file stays 1128 bytes; unset fields
// keep their text but go back NUL-padded, and genre 255 is written as that byte.
TEST_F(MP3TagFile, WriteOverwritesAnExistingTagInPlace)
{
    const QByteArray body = Body(1000);
    const QString file =
        make(QStringLiteral("a.mp3"), body + Block("TAG", "Old", "Old", "Old", "1990", "Old", 5, ' '));
    tag.setFilename(file);
    tag.setTitle("New");
    tag.setGenreID(255);
    EXPECT_TRUE(tag.writeTag());
    EXPECT_EQ(Read(file), body + Block("TAG", "New", "Old", "Old", "1990", "Old", 255, '\0'));
    EXPECT_TRUE(tag.error().isEmpty());
}

// Every file without a counted tag gets one block appended and keeps its old bytes, including a
// 128-byte file that already holds a valid block.
TEST_F(MP3TagFile, WriteAppendsWhereNoTagIsFound)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"empty.mp3", QByteArray()},
        {"b127.mp3", Body(127)},
        {"onlytag.mp3", Block("TAG", "x", "", "", "", "", 1)}, // too small to count: a second block
        {"b129.mp3", Body(129)},
        {"lower.mp3", Body(50) + Block("tag", "x", "", "", "", "", 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = make(QString::fromLatin1(c.name), c.bytes);
        Id3v1File fresh;
        fresh.setFilename(file);
        fresh.setArtist("Artist");
        EXPECT_TRUE(fresh.writeTag());
        const QByteArray after = Read(file);
        ASSERT_EQ(after.size(), c.bytes.size() + 128);
        EXPECT_EQ(after.left(c.bytes.size()), c.bytes);
        const QByteArray block = after.right(128);
        EXPECT_EQ(block.left(3), "TAG");
        // The artist starts after the 3-byte marker and the 30-byte title, at offset 33,
        // NUL-padded to 30.
        EXPECT_EQ(block.mid(33, 30), QByteArray("Artist") + QByteArray(24, '\0'));
    }
}

TEST_F(MP3TagFile, UnchangedReadAndWriteKeepsTheBytes)
{
    // A NUL-padded tag written back unchanged is the same block; a blank-padded
    // one comes back NUL-padded.
    const QByteArray nul =
        Block("TAG", "Hello", QByteArray("\xe4\xff", 2), "", "2000", QByteArray(30, '\0'), 12, '\0');
    const QString a = make(QStringLiteral("nul.mp3"), Body(300) + nul);
    tag.setFilename(a);
    ASSERT_TRUE(tag.writeTag());
    // Bytes above 127 in the artist round-trip unchanged too.
    EXPECT_EQ(Read(a).right(128), nul);

    const QString b =
        make(QStringLiteral("blank.mp3"), Body(300) + Block("TAG", "Hello", "", "", "", "", 12, ' '));
    tag.setFilename(b);
    ASSERT_TRUE(tag.writeTag());
    EXPECT_EQ(Read(b).right(128), Block("TAG", "Hello", "", "", "", "", 12, '\0'));
    // 300 body bytes plus one block: the tag was overwritten, not appended.
    EXPECT_EQ(Read(b).size(), 428);
}

// For an empty name, a missing file and a directory, writeTag fails with the no-file text,
// reported once through onError, and nothing is created.
TEST_F(MP3TagFile, WriteNeverCreatesAFile)
{
    for (const QString &name : {QString(), path(QStringLiteral("missing.mp3")), dir.path()}) {
        SCOPED_TRACE(name.toStdString());
        QStringList errors;
        tag.onError = [&](Id3v1File &, const QString &error) { errors << error; };
        // clearFilename drops the previous case's name and errors without reading; the empty case
        // then skips setFilename, so nothing is read for it.
        tag.clearFilename();
        if (!name.isEmpty())
            tag.setFilename(name);
        // Drops what the read reported, so only writeTag's single report is counted.
        errors.clear();
        EXPECT_FALSE(tag.writeTag());
        EXPECT_EQ(tag.error(), kNoFile);
        EXPECT_EQ(errors, QStringList{kNoFile});
    }
    // Not even missing.mp3 was created in the temporary directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// The system's reason goes to fileError() and onError while error() stays empty, and the file's
// bytes are untouched.
TEST_F(MP3TagFile, WriteToAReadOnlyFileReportsTheReasonAndLeavesTheFile)
{
    const QByteArray bytes = Body(400);
    const QString file = make(QStringLiteral("ro.mp3"), bytes);
    tag.setFilename(file);
    tag.setTitle("x");
    OpenDirectory(dir.path());
    ReadOnlyFile readOnly(file);
    // Where the file could not be made read-only, the test is skipped rather than failed.
    if (!readOnly.active())
        GTEST_SKIP() << "cannot make a file read-only here";
    QStringList errors;
    tag.onError = [&](Id3v1File &, const QString &error) { errors << error; };
    EXPECT_FALSE(tag.writeTag());
    EXPECT_FALSE(tag.fileError().isEmpty());
    EXPECT_TRUE(tag.error().isEmpty());
    EXPECT_EQ(errors, QStringList{tag.fileError()});
    EXPECT_EQ(Read(file), bytes);
}

// A file that cannot be opened for reading falls back like one without a tag: its name as title
// and genre 12, with the system's reason in fileError().
TEST_F(MP3TagFile, AnUnreadableFileReadsAsOneWithoutATag)
{
    const QString file =
        make(QStringLiteral("secret.mp3"), Body(300) + Block("TAG", "T", "A", "", "", "", 3));
    OpenDirectory(dir.path());
    UnreadableFile unreadable(file);
    if (!unreadable.active())
        GTEST_SKIP() << "cannot make a file unreadable here (root)";
    tag.setFilename(file);
    EXPECT_FALSE(tag.valid());
    EXPECT_FALSE(tag.fileError().isEmpty());
    EXPECT_EQ(tag.title(), "secret.mp3");
    EXPECT_TRUE(tag.artist().isEmpty());
    EXPECT_EQ(tag.genreID(), 12);
}

// clearFilename empties the name and the missing file's error but reads nothing: onFileNameChange
// is not raised and the title set by hand stays.
TEST_F(MP3TagFile, ClearFilenameEmptiesNameAndErrorsWithoutARead)
{
    tag.setFilename(make(QStringLiteral("a.mp3"), Body(300) + Block("TAG", "T", "", "", "", "", 3)));
    tag.setFilename(path(QStringLiteral("missing.mp3")));
    tag.setTitle("kept");
    int reads = 0;
    tag.onFileNameChange = [&](Id3v1File &) { ++reads; };
    tag.clearFilename();
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(tag.filename().isEmpty());
    EXPECT_TRUE(tag.error().isEmpty());
    EXPECT_EQ(tag.title(), "kept");
}

namespace {

// Where a tag write is cut short by the system.
enum class Limit { FileSize, FullDisk };

struct ShortWriteCase {
    const char *name;
    Limit limit;
    int bodySize;       // the file's length before the write (no tag in it)
    const char *reason; // the system's reason, as reported
};

// Lets gtest show a case by its name in messages.
void PrintTo(const ShortWriteCase &c, std::ostream *out)
{
    *out << c.name;
}

// A file-size limit for this process while it lives: writes beyond it fail
// with "File too large" (the signal that would end the process is ignored).
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is set, because a write past the soft limit raises it
    // and its default action ends the process; ignored, the write fails with EFBIG instead.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved_;
        // Only the soft limit is lowered; the hard limit stays as saved, so the destructor can
        // raise the soft one back.
        tight.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    // The limit is restored before the old handler returns, so a default handler never meets the
    // tight limit.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

// Runs the short-write test once per limit, with MP3TagFile's temporary directory and tag.
class ShortTagWrite : public MP3TagFile, public ::testing::WithParamInterface<ShortWriteCase> {
protected:
    void TearDown() override
    {
        // MNT_DETACH unmounts lazily, so the volume goes even if something still refers to it.
        if (!volume_.isEmpty())
            ::umount2(QFile::encodeName(volume_).constData(), MNT_DETACH);
    }

    // Makes `path` a small volume of its own, in a mount namespace private to
    // this test program.
    bool mountSmallVolume(const QString &path)
    {
        // unshare gives the process its own mount namespace, and making / recursively private
        // keeps the new mount from propagating out of it. Both need mount privileges; without them
        // the test's ASSERT fails.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        // A 64 KiB tmpfs over the folder, small enough to fill quickly.
        if (::mount("tonewright-test", QFile::encodeName(path).constData(), "tmpfs", 0, "size=64k") != 0)
            return false;
        volume_ = path;
        return true;
    }

    // Fills the volume: afterwards only the unused rest of the last page of
    // each file can still take bytes.
    static void fill(const QString &volume)
    {
        QFile filler(volume + QStringLiteral("/filler"));
        // Unbuffered, so each write reaches the system and the first short one ends the loop
        // instead of sitting in a buffer.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
    }

    QString volume_;
};

// A block that the system cuts short is taken back: the file keeps its old
// bytes and length, the system's reason is reported, and a later write adds
// exactly one block.
TEST_P(ShortTagWrite, CutsTheFileBackAndReportsTheSystemsReason)
{
    const ShortWriteCase &c = GetParam();
    QString folder = dir.path();
    // Only the full-disk case needs its own volume; the file-size case uses the temporary
    // directory.
    if (c.limit == Limit::FullDisk) {
        folder = path(QStringLiteral("volume"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(mountSmallVolume(folder)) << "cannot mount a small volume";
    }
    const QString file = folder + QStringLiteral("/song.mp3");
    const QByteArray body = Body(c.bodySize);
    // The body is written before any limit, so it is whole; setFilename then finds no tag and the
    // write will append.
    Write(file, body);
    tag.setFilename(file);
    tag.setTitle("Title");
    QStringList errors;
    tag.onError = [&](Id3v1File &, const QString &error) { errors << error; };

    {
        // The limit lives only in this block, so it is lifted before the second write below.
        std::optional<FileSizeLimit> sizeLimit;
        if (c.limit == Limit::FileSize) {
            // 1000 body bytes plus 60: the 128-byte block gets 60 bytes in before the system
            // refuses the rest.
            sizeLimit.emplace(rlim_t(c.bodySize + 60));
            ASSERT_TRUE(sizeLimit->active());
        } else {
            // The 4036-byte body leaves 60 bytes of its page, so here too the append stores 60
            // bytes and then fails; both cases leave a partial block that writeTag has to cut
            // back.
            fill(folder);
        }
        EXPECT_FALSE(tag.writeTag());
    }
    // The system's own text, reported once through onError and never through error().
    EXPECT_EQ(tag.fileError(), QString::fromUtf8(c.reason));
    EXPECT_TRUE(tag.error().isEmpty());
    EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.reason)});
    const QByteArray kept = Read(file);
    // Same length as the body: the 60 partial bytes were cut off again.
    EXPECT_EQ(kept.size(), body.size());
    EXPECT_TRUE(kept == body) << "the file's bytes changed";

    // With room again the next write appends one whole block, nothing else.
    if (c.limit == Limit::FullDisk) {
        // Removing the filler frees room for the second write.
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
    }
    EXPECT_TRUE(tag.writeTag());
    const QByteArray after = Read(file);
    EXPECT_EQ(after.size(), c.bodySize + 128);
    EXPECT_EQ(after.left(c.bodySize), body);
    // The new block starts right after the body with the marker and then the title, so its first 8
    // bytes are "TAGTitle".
    EXPECT_EQ(after.mid(c.bodySize, 8), QByteArray("TAGTitle"));
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Limits, ShortTagWrite,
    ::testing::Values(ShortWriteCase{"FileSizeLimit", Limit::FileSize, 1000, "File too large"},
                      // 60 bytes left in the file's last page of a full volume
                      ShortWriteCase{"FullDisk", Limit::FullDisk, 4096 - 60, "No space left on device"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// The byte interface follows the same rules as the file: for each kind of
// file, what WriteTagToBytes makes of its bytes is what WriteTag makes of the
// file, and what ReadTagFromBytes finds is what a read of the file finds.
TEST_F(MP3TagFile, TheByteInterfaceReadsAndWritesAsTheFileDoes)
{
    const QByteArray block = Block("TAG", "Old title", "Old artist", "Album", "1998", "Comment", 17, ' ');
    // One case per path: no tag, a tag, the 129-byte minimum, a lone block and a 20-byte file
    // (both too small), and a lower-case marker.
    const QByteArray files[] = {
        Body(1000),                                           // no tag
        Body(1000) + block,                                   // a tag
        Body(1) + block,                                      // the smallest file with a tag
        block,                                                // only a block: too small
        Body(20),                                             // too small
        Body(300) + Block("tag", "x", "y", "z", "1", "c", 3), // a marker of the wrong case
    };
    int index = 0;
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(index);
        // index++ gives each file its own name, song0 to song5.
        const QString file = make(QStringLiteral("song%1.mp3").arg(index++), bytes);
        tag.setFilename(file);
        TagRecord fromBytes;
        const Id3v1File::BlockFound found = Id3v1File::readTagFromBytes(bytes, &fromBytes);
        EXPECT_EQ(found == Id3v1File::BlockFound::Tag, tag.valid());
        if (tag.valid()) {
            EXPECT_EQ(fromBytes, tag.record());
        }
        // The tag is reused, but every file after a too-small one sets an error of its own, so the
        // previous read's error cannot leak into this comparison.
        EXPECT_EQ(found == Id3v1File::BlockFound::TooSmall, tag.error() == kTooSmall);

        // The same edits are written to the file and, through writeTagToBytes, to the original
        // bytes; both must match whether the block was overwritten or appended.
        tag.setTitle("New title");
        tag.setGenreID(80);
        ASSERT_TRUE(tag.writeTag());
        EXPECT_EQ(Read(file), Id3v1File::writeTagToBytes(bytes, tag.record()));
    }
}
