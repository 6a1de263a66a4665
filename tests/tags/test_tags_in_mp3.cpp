// A queued WAV file's fields, edited in the dialog, end up in a real MP3 file:
// libmpg123 reads them back from the ID3v1 block and still decodes every
// frame of the audio before it.
#include "tags/TagEditor.h"
#include "tags/core/Id3v1TagWriter.h"
#include "tags/core/PendingTags.h"

#include "AudioFixtures.h"
#include "QtPrinting.h"
#include "ScriptedPrompter.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <mpg123.h>

namespace {

// One second of a 440 Hz tone encoded by LAME, no tag of its own.
bool MakeMp3(const QString &path)
{
    lame_global_flags *lame = lame_init();
    lame_set_in_samplerate(lame, 44100);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    // No ID3 tag from LAME and no VBR info frame, so the file holds only audio frames and the one
    // tag written later.
    lame_set_write_id3tag_automatic(lame, 0);
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0)
        return false;
    // 44100 mono samples at 44100 Hz make one second, with an amplitude of 8000 out of 32767.
    std::vector<short> pcm(44100);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = short(8000 * std::sin(2 * M_PI * 440 * double(i) / 44100));
    // 44100 × 5 / 4 + 7200 gives 62325 bytes for encoding, and the second 7200 leaves room for the
    // flush: 69525 bytes in all.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 7200);
    // With one channel, the right-channel buffer is not used, so passing the same array for both
    // channels is harmless.
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), int(pcm.size()), out.data(), int(out.size()));
    if (n < 0)
        return false;
    // The flush writes the last frames directly after the n bytes already encoded.
    const int m = lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
    lame_close(lame);
    if (m < 0)
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(reinterpret_cast<const char *>(out.data()), n + m) == n + m;
}

// found stays false and genre stays -1 when mpg123 reports no ID3v1 tag.
struct Id3v1 {
    bool found = false;
    QByteArray title, artist, album, year, comment;
    int genre = -1;
};

Id3v1 ReadWithMpg123(const QString &path)
{
    Id3v1 result;
    mpg123_handle *mh = mpg123_new(nullptr, nullptr);
    if (!mh || mpg123_open(mh, QFile::encodeName(path).constData()) != MPG123_OK)
        return result;
    // Scans the whole stream before the metadata is asked for, so the block at the end of the file
    // has been read.
    mpg123_scan(mh);
    mpg123_id3v1 *v1 = nullptr;
    mpg123_id3v2 *v2 = nullptr;
    // MPG123_ID3 is set for any ID3 data, so v1 is still checked for null in case only a version 2
    // tag was found.
    if ((mpg123_meta_check(mh) & MPG123_ID3) && mpg123_id3(mh, &v1, &v2) == MPG123_OK && v1) {
        result.found = true;
        // Each field is copied at its full width, so the NUL padding is compared as well.
        result.title = QByteArray(v1->title, 30);
        result.artist = QByteArray(v1->artist, 30);
        result.album = QByteArray(v1->album, 30);
        result.year = QByteArray(v1->year, 4);
        result.comment = QByteArray(v1->comment, 30);
        result.genre = v1->genre;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    return result;
}

// Appends NULs up to the width; the text must be no longer than the width.
QByteArray Padded(const QByteArray &text, int width)
{
    return text + QByteArray(width - text.size(), '\0');
}

} // namespace

TEST(TagsInMp3, EditedFieldsReachARealMp3File)
{
    QTemporaryDir dir;
    ScriptedPrompter boxes;
    // The base name "(Band) Song" matches the queued WAV source, and from it the artist "Band" and
    // the title "Song" are taken.
    const QString mp3 = dir.filePath(QStringLiteral("(Band) Song.mp3"));
    ASSERT_TRUE(MakeMp3(mp3));
    const fixtures::DecodedAudio before = fixtures::DecodeMpeg(mp3);
    ASSERT_TRUE(before.ok) << before.error.toStdString();

    PendingTagSet set;
    // 2026 becomes the year, and the default comment checked below is set here as well.
    AddEncodePendingTags(set, QStringLiteral("/src/(Band) Song.wav"), 2026);

    TagEditor form;
    ASSERT_TRUE(form.beginEdit(set, 0));
    form.show();
    auto *album = form.findChild<QLineEdit *>(QStringLiteral("MP3Album"));
    QTest::keyClicks(album, "First Album");
    // 114 is the last index of the 115 genres.
    form.findChild<QComboBox *>(QStringLiteral("MP3Genres"))->setCurrentIndex(114);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("MP3Ok")), Qt::LeftButton);
    ASSERT_FALSE(form.cancelled());

    Id3v1File tag;
    Id3v1TagWriter writer(tag);
    // The tag goes into the MP3 in this directory that shares the source's base name.
    ASSERT_TRUE(WritePendingTags(set, writer, dir.path() + QLatin1Char('/')));
    // No prompt box is shown on success.
    EXPECT_TRUE(boxes.texts().isEmpty());

    const Id3v1 read = ReadWithMpg123(mp3);
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.title, Padded("Song", 30));
    EXPECT_EQ(read.artist, Padded("Band", 30));
    EXPECT_EQ(read.album, Padded("First Album", 30));
    EXPECT_EQ(read.year, "2026");
    EXPECT_EQ(read.comment, Padded("Encoded with MF's Tonewright", 30));
    EXPECT_EQ(read.genre, 114);

    const fixtures::DecodedAudio after = fixtures::DecodeMpeg(mp3);
    ASSERT_TRUE(after.ok) << after.error.toStdString();
    // The frame count after the tag is written must equal the count from before.
    EXPECT_EQ(after.frames, before.frames);
}
