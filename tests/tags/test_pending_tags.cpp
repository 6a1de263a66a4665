/*
 * Tests building and writing pending tag entries. AddEncodePendingTags derives artist and title
 * from a WAV file name, and AddConvertPendingTags copies an existing MP3's tag through an
 * Id3v1File. WritePendingTags writes the first entry of a set to the output of the same base name
 * with suffix .mp3. Each write call removes entry 0 whether or not it succeeds, and a failure
 * becomes one prompt text. The file tests use a real Id3v1TagWriter over a fixture tag; the last
 * tests use a recording writer and the genre byte conversion.
 */
#include "tags/core/PendingTags.h"

#include "tags/core/Id3v1TagWriter.h"

#include "QtPrinting.h"
#include "ScriptedPrompter.h"
#include "TagFixtures.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixtures;

// An artist needs a name starting with "(" and runs to the first ")"; blanks, underscores and
// hyphens after it are skipped, and the rest without its last suffix is the title. Otherwise the
// whole name without suffix is the title, and directories are ignored.
TEST(EncodePendingTags, ParsesArtistAndTitleFromTheWavName)
{
    struct Case {
        QString path;
        QByteArray artist;
        QByteArray title;
    };
    // The title is cut to 30 characters here, the artist is not; "((AB)) CD" shows the artist
    // stopping at the first ")".
    const QList<Case> cases = {
        {"/m/(AB) - CD.wav", "AB", "CD"},
        {"/m/(AB)_-_CD.wav", "AB", "CD"},
        {"/m/(AB) -_ -CD.wav", "AB", "CD"},
        {"/m/(AB).wav", "AB", ""},
        {"/m/(AB) - .wav", "AB", ""},
        {"/m/(AB CD.wav", "", "(AB CD"},
        {"/m/CD.wav", "", "CD"},
        {"/m/CD.WAV", "", "CD"},
        {"/m/AB) CD.wav", "", "AB) CD"},
        {"/m/ (AB) CD.wav", "", " (AB) CD"},
        {"/m/((AB)) CD.wav", "(AB", ") CD"},
        {"/m/(AB)CD (EF).wav", "AB", "CD (EF)"},
        {"/m/() CD.wav", "", "CD"},
        {"/m/(x)/CD.wav", "", "CD"},
        {"/m/(Björk) Jóga.wav", "Bj\xf6rk", "J\xf3ga"},
        {"/m/(東京) 夜.wav", "??", "?"},
        // A character beyond the 16-bit range is one character: one "?", and
        // it counts once towards the 30.
        {"/m/(\U0001F3B5x) a\U0001F600b.wav", "?x", "a?b"},
        {"/m/\U0001F600" + QString(29, 't') + "u.wav", "", "?" + QByteArray(29, 't')},
        // the title is the name without its suffix, whatever its length
        {"/m/(AB) C.D.flac", "AB", "C.D"},
        {"/m/a.b.WAV", "", "a.b"},
        {"/m/.wav", "", ".wav"},
        {"/m/ab", "", "ab"},
        {"/m/(" + QString(40, 'a') + ") " + QString(40, 't') + ".wav", QByteArray(40, 'a'),
         QByteArray(30, 't')},
        {"/m/" + QString(31, 'T') + ".wav", "", QByteArray(30, 'T')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PendingTagSet set;
        // The year is passed in, so the expected text does not depend on the clock.
        AddEncodePendingTags(set, c.path, 2026);
        ASSERT_EQ(set.count(), 1);
        const PendingTagEntry &e = set.at(0);
        EXPECT_EQ(e.sourcePath, c.path);
        EXPECT_EQ(e.artist, c.artist);
        EXPECT_EQ(e.title, c.title);
        EXPECT_TRUE(e.album.isEmpty());
        // Every encode entry gets the same default comment, genre 12 and an empty album.
        EXPECT_EQ(e.comment, "Encoded with MF's Tonewright");
        EXPECT_EQ(e.genre, 12);
        EXPECT_EQ(e.year, "2026");
    }
}

// Without a year argument the current year is used, and each call appends after the earlier
// entries.
TEST(EncodePendingTags, TakesTheYearFromTheClockAndAppendsInOrder)
{
    PendingTagSet set;
    AddEncodePendingTags(set, QStringLiteral("/m/one.wav"));
    AddEncodePendingTags(set, QStringLiteral("/m/two.wav"));
    ASSERT_EQ(set.count(), 2);
    EXPECT_EQ(set.at(0).year, QByteArray::number(QDate::currentDate().year()));
    EXPECT_EQ(set.at(1).title, "two");
}

namespace {
class PendingTagFiles : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QString make(const QString &name, const QByteArray &bytes) const
    {
        Write(path(name), bytes);
        return path(name);
    }
    QString outDir() const { return dir.path() + QLatin1Char('/'); }
    QTemporaryDir dir;
    Id3v1File tag;
    // The writer writes through the fixture's tag, so tests can check that tag's name and error
    // afterwards.
    Id3v1TagWriter writer{tag};
    // boxes collects the prompt texts a test checks.
    ScriptedPrompter boxes;
};
} // namespace

// The source tag is copied byte for byte: NUL padding stays, genre 200 is kept, and the
// component's name is cleared afterwards.
TEST_F(PendingTagFiles, ConvertSourceTagIsCopiedWithNulsAndHighGenre)
{
    const QByteArray comment = QByteArray("note") + QByteArray(26, '\0');
    const QString file =
        make(QStringLiteral("a.mp3"),
             Body(400) + Block("TAG", "Title", "Artist", "Album", "1999", comment, 200, '\0'));
    PendingTagSet set;
    AddConvertPendingTags(set, tag, file);
    ASSERT_EQ(set.count(), 1);
    const PendingTagEntry &e = set.at(0);
    EXPECT_EQ(e.sourcePath, file);
    EXPECT_EQ(e.title, QByteArray("Title") + QByteArray(25, '\0'));
    EXPECT_EQ(e.artist, QByteArray("Artist") + QByteArray(24, '\0'));
    EXPECT_EQ(e.album, QByteArray("Album") + QByteArray(25, '\0'));
    EXPECT_EQ(e.comment, comment);
    EXPECT_EQ(e.year, "1999");
    EXPECT_EQ(e.genre, 200);
    EXPECT_TRUE(tag.filename().isEmpty());
}

// Sources without a usable tag still get an entry with genre 12: no tag or a wrong-case marker
// gives the file's name as title, a too-small file an empty one. A blank comment becomes the
// default comment, while a NUL-padded one is kept.
TEST_F(PendingTagFiles, ConvertSourcesWithoutUsableTagGetDefaults)
{
    struct Case {
        const char *name;
        QByteArray bytes; // empty name part: the file is not created
        QByteArray title;
        QByteArray comment;
    };
    const QByteArray dflt = "Encoded with MF's Tonewright";
    const QList<Case> cases = {
        {"track01.mp3", Body(500), "track01.mp3", dflt},
        {"small.mp3", Body(128), "", dflt},
        {"blankcomment.mp3", Body(200) + Block("TAG", "T", "", "", "", "", 12, ' '), "T", dflt},
        {"nulcomment.mp3", Body(200) + Block("TAG", "T", "", "", "", "", 12, '\0'),
         QByteArray("T") + QByteArray(29, '\0'), QByteArray(30, '\0')},
        {"lower.mp3", Body(200) + Block("tag", "T", "A", "B", "2000", "C", 3), "lower.mp3", dflt},
    };
    PendingTagSet set;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AddConvertPendingTags(set, tag, make(QString::fromLatin1(c.name), c.bytes));
        const PendingTagEntry &e = set.at(set.count() - 1);
        EXPECT_EQ(e.title, c.title);
        EXPECT_EQ(e.comment, c.comment);
        EXPECT_EQ(e.genre, 12);
    }
    // One entry per call, and no prompt for any of them.
    EXPECT_EQ(set.count(), cases.size());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// A missing source gets an entry with an empty title and the default comment, and reading it
// creates no file.
TEST_F(PendingTagFiles, ConvertSourceThatVanishedOrCannotBeReadStillGetsAnEntry)
{
    PendingTagSet set;
    AddConvertPendingTags(set, tag, path(QStringLiteral("gone.mp3")));
    ASSERT_EQ(set.count(), 1);
    EXPECT_TRUE(set.at(0).title.isEmpty());
    EXPECT_EQ(set.at(0).comment, DefaultTagComment);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("gone.mp3"))));

    const QString locked =
        make(QStringLiteral("locked.mp3"), Body(300) + Block("TAG", "T", "A", "", "", "", 3));
    OpenDirectory(dir.path());
    {
        // The file is readable again once this block ends.
        UnreadableFile unreadable(locked);
        if (!unreadable.active())
            GTEST_SKIP() << "cannot make a file unreadable here";
        AddConvertPendingTags(set, tag, locked);
    }
    ASSERT_EQ(set.count(), 2);
    // An unreadable source falls back to its name as title, like a file without a tag.
    EXPECT_EQ(set.at(1).title, "locked.mp3");
    EXPECT_TRUE(set.at(1).artist.isEmpty());
    EXPECT_EQ(set.at(1).genre, 12);
    EXPECT_EQ(set.at(1).comment, DefaultTagComment);
}

// Entry 0 goes to outDir plus its source's base name with .mp3, bracketed artist included. The
// artist is cut to 30, genre -1 becomes byte 255, and "19999" becomes "1999"; the output had no
// tag, so it grows to 1000 + 128 = 1128 bytes.
TEST_F(PendingTagFiles, WriteAppendsTheCutFieldsAndDropsEntryZero)
{
    PendingTagSet set;
    AddEncodePendingTags(set, QStringLiteral("/src/(") + QString(40, 'a') + QStringLiteral(") Song.wav"),
                         2026);
    AddEncodePendingTags(set, QStringLiteral("/src/Other.wav"), 2026);
    set[0].genre = -1;
    set[0].year = "19999";
    set[0].album = "Album";
    const QString mp3 = make(QString(40, 'a').prepend('(') + QStringLiteral(") Song.mp3"), Body(1000));

    EXPECT_TRUE(WritePendingTags(set, writer, outDir()));
    // Only entry 0 is written and removed; "Other" waits for a later call.
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.at(0).title, "Other");
    const QByteArray bytes = Read(mp3);
    ASSERT_EQ(bytes.size(), 1128);
    EXPECT_EQ(
        bytes.right(128),
        Block("TAG", "Song", QByteArray(30, 'a'), "Album", "1999", "Encoded with MF's Tonewright", 255));
    // After the write the writer's tag component holds no name and no error.
    EXPECT_TRUE(tag.filename().isEmpty());
    EXPECT_TRUE(tag.error().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The upper-case .WAV source maps to Song.mp3; its old tag is replaced in place, keeping 300 + 128
// bytes.
TEST_F(PendingTagFiles, WriteOverwritesTheOldTagOfTheOutputInPlace)
{
    PendingTagSet set;
    AddEncodePendingTags(set, QStringLiteral("/src/Song.WAV"), 2026);
    const QString mp3 =
        make(QStringLiteral("Song.mp3"), Body(300) + Block("TAG", "Old", "Old", "", "", "", 1));
    EXPECT_TRUE(WritePendingTags(set, writer, outDir()));
    const QByteArray bytes = Read(mp3);
    ASSERT_EQ(bytes.size(), 428);
    EXPECT_EQ(bytes.right(128), Block("TAG", "Song", "", "", "2026", "Encoded with MF's Tonewright", 12));
}

// NULs inside the year and comment, bytes above 127 and genre 200 reach the output unchanged; the
// 700-byte output had no tag, so the block is appended.
TEST_F(PendingTagFiles, ConvertedTagWithNulsIsWrittenByteForByte)
{
    const QByteArray block = Block("TAG", "Hello", QByteArray("\xe4\x80", 2), "", QByteArray("19\0\0", 4),
                                   QByteArray("c\0\0\x05", 4), 200, '\0');
    PendingTagSet set;
    AddConvertPendingTags(set, tag, make(QStringLiteral("in.mp3"), Body(300) + block));
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const QString out = outDir() + QStringLiteral("out/");
    make(QStringLiteral("out/in.mp3"), Body(700));
    EXPECT_TRUE(WritePendingTags(set, writer, out));
    EXPECT_EQ(Read(out + QStringLiteral("in.mp3")), Body(700) + block);
}

// The no-file failure becomes one prompt: fixed text, output path, a carriage return, then the
// error text. The entry is still dropped and no output is created.
TEST_F(PendingTagFiles, AMissingOutputIsReportedAndNeverCreated)
{
    PendingTagSet set;
    AddEncodePendingTags(set, QStringLiteral("/src/Song.wav"), 2026);
    AddEncodePendingTags(set, QStringLiteral("/src/Next.wav"), 2026);
    EXPECT_FALSE(WritePendingTags(set, writer, outDir()));
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.at(0).title, "Next");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Song.mp3"))));
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Could not write the MP3 tag into ") + outDir()
                          + QStringLiteral("Song.mp3\rFile does not exist!")});
    EXPECT_TRUE(tag.filename().isEmpty());
    EXPECT_TRUE(tag.error().isEmpty());
}

TEST_F(PendingTagFiles, AReadOnlyOutputIsReportedWithTheReasonAndLeftAlone)
{
    PendingTagSet set;
    AddEncodePendingTags(set, QStringLiteral("/src/Song.wav"), 2026);
    const QString mp3 = make(QStringLiteral("Song.mp3"), Body(500));
    OpenDirectory(dir.path());
    QString reason;
    {
        ReadOnlyFile readOnly(mp3);
        if (!readOnly.active())
            GTEST_SKIP() << "cannot make a file read-only here";
        EXPECT_FALSE(WritePendingTags(set, writer, outDir()));
    }
    // The entry is dropped although the write failed.
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(Read(mp3), Body(500));
    ASSERT_EQ(boxes.texts().size(), 1);
    const QString text = boxes.texts().at(0);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Could not write the MP3 tag into ") + mp3 + QStringLiteral("\r")))
        << text.toStdString();
    // The system's reason follows the carriage return; only its presence is checked, as its
    // wording comes from the platform.
    EXPECT_GT(text.size(),
              (QStringLiteral("Could not write the MP3 tag into ") + mp3 + QStringLiteral("\r")).size());
}

// An empty set gives false and no prompt.
TEST_F(PendingTagFiles, WriteOnAnEmptySetDoesNothing)
{
    PendingTagSet set;
    EXPECT_FALSE(WritePendingTags(set, writer, outDir()));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

namespace {
// A writer of another tag format, as the batches see it: it records what it
// was asked to write and fails with `failure` unless that is empty.
class RecordingTagWriter final : public TagWriter {
public:
    struct Write {
        QByteArray title;
        QString file, shownAs;
        bool operator==(const Write &) const = default;
    };
    // Returns the set failure text; an empty text counts as success.
    QString write(const PendingTagEntry &entry, const QString &file, const QString &shownAs) override
    {
        writes.append({entry.title, file, shownAs});
        return failure;
    }
    QString failure;
    QList<Write> writes;
};
} // namespace

// WritePendingTags passes the output path as both file and shown name, replacing only the last
// suffix of "a.b.WAV". It returns true exactly when the writer returns no text, shows any text
// unchanged as the one prompt, and drops the entry either way.
TEST(PendingTagsThroughAWriter, EntryZeroGoesToTheOutputOfItsSourceAndAFailureIsTheWritersBox)
{
    for (const QString &failure : {QString(), QStringLiteral("Could not write the tag\rdisk full")}) {
        SCOPED_TRACE(failure.toStdString());
        ScriptedPrompter boxes;
        PendingTagSet set;
        AddEncodePendingTags(set, QStringLiteral("/src/a.b.WAV"), 2026);
        AddEncodePendingTags(set, QStringLiteral("/src/Next.wav"), 2026);
        RecordingTagWriter writer;
        writer.failure = failure;

        EXPECT_EQ(WritePendingTags(set, writer, QStringLiteral("/out/")), failure.isEmpty());
        const QString target = QStringLiteral("/out/a.b.mp3");
        EXPECT_EQ(writer.writes, (QList<RecordingTagWriter::Write>{{"a.b", target, target}}));
        ASSERT_EQ(set.count(), 1);
        EXPECT_EQ(set.at(0).title, "Next");
        EXPECT_EQ(boxes.texts(), failure.isEmpty() ? QStringList() : QStringList{failure});
    }
}

// Reduced modulo 256 into 0 to 255: -1 gives 255, 256 gives 0, and -257 = -2 × 256 + 255 gives
// 255.
TEST(GenreByte, TakesTheNumberModulo256)
{
    EXPECT_EQ(GenreByte(-1), 255);
    EXPECT_EQ(GenreByte(12), 12);
    EXPECT_EQ(GenreByte(255), 255);
    EXPECT_EQ(GenreByte(256), 0);
    EXPECT_EQ(GenreByte(-257), 255);
}
