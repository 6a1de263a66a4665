/*
 * Carries out the tag component's reads and writes on disk, and the same block rules on bytes held
 * in memory. setFilename runs readTag, which fills the record from the file's last 128 bytes or
 * falls back to a record for a file without a tag. The setters only change the record and raise
 * onChange, and writeTag builds a block from the record and puts it over the old block or after
 * the file's end. The size and marker tests sit in readTagBlock and tagPosition, which both the
 * file path and the byte path use.
 */
#include "tags/core/Id3v1File.h"

#include "tags/core/TagText.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kNoFile = QStringLiteral("File does not exist!");
const QString kTooSmall = QStringLiteral("File too small to be a MP3 file!");
const QString kNoTag = QStringLiteral("MP3 does not contain a mp3 tag or wrong file format!");

// A regular file of that name (a directory or a device does not count).
bool IsExistingFile(const QString &path)
{
    // An empty path is refused before QFileInfo is asked, so it reads as "File does not exist!".
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// What the system says about a failed operation, never empty.
QString Reason(const QFile &file)
{
    const QString text = file.errorString();
    // Keeps the text that is stored in fileError_ and passed to onError from ever being empty.
    return text.isEmpty() ? QStringLiteral("Unknown error") : text;
}

// Writes all of the bytes. A write that the system cuts short (a full disk, a
// file-size limit) reports no error of its own; the write of the rest then
// fails with the system's reason, which the file keeps.
bool WriteWhole(QFile &file, const QByteArray &bytes)
{
    // Loops because a write may take fewer bytes than asked. For a 128-byte block, a first write
    // of 100 leaves 28 for the next call; a result of 0 or -1 stops the loop with false.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}
} // namespace

Id3v1File::Id3v1File()
{
    // A new component holds empty texts and genre 0 (not the cleared 12).
}

void Id3v1File::setFilename(const QString &path)
{
    // Runs the read even when the path is unchanged, and raises onFileNameChange only after it, so
    // a handler sees the new record.
    filename_ = path;
    readTag();
    if (onFileNameChange)
        onFileNameChange(*this);
}

void Id3v1File::clearFilename()
{
    filename_.clear();
    error_.clear();
    fileError_.clear();
}

void Id3v1File::setTitle(const QByteArray &text)
{
    // Cuts the text to the field width: a 40-byte title keeps its first 30 bytes. The other
    // setters do the same, the year with a width of 4, so "20245" keeps "2024".
    record_.title = text.left(TagBlock::TextSize);
    changed();
}

void Id3v1File::setArtist(const QByteArray &text)
{
    record_.artist = text.left(TagBlock::TextSize);
    changed();
}

void Id3v1File::setAlbum(const QByteArray &text)
{
    record_.album = text.left(TagBlock::TextSize);
    changed();
}

void Id3v1File::setYear(const QByteArray &text)
{
    record_.year = text.left(TagBlock::YearSize);
    changed();
}

void Id3v1File::setComment(const QByteArray &text)
{
    record_.comment = text.left(TagBlock::TextSize);
    changed();
}

void Id3v1File::setGenreID(std::uint8_t genre)
{
    record_.genreId = genre;
    changed();
}

QByteArray Id3v1File::nameTitle(const QString &path)
{
    // lastIndexOf returns -1 when there is no '/', and the +1 turns that into 0, which keeps the
    // whole path. "/music/a.mp3" gives "a.mp3".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return Latin1TagBytes(name, TagBlock::TextSize);
}

Id3v1File::BlockFound Id3v1File::readTagBlock(qint64 size, const QByteArray &lastBlock, TagRecord *record)
{
    // A file of exactly 128 bytes counts as too small, even when its bytes start with the marker.
    if (size <= TagBlock::Size)
        return BlockFound::TooSmall;
    TagRecord read = ParseTagBlock(lastBlock);
    if (read.marker != TagBlock::Marker())
        return BlockFound::NoTag;
    *record = read;
    return BlockFound::Tag;
}

qint64 Id3v1File::tagPosition(qint64 size, const QByteArray &lastBlock)
{
    // Uses the same size test as readTagBlock. A 1000-byte file whose last block starts with the
    // marker gives 872; without the marker it gives 1000, and the block is appended.
    if (size > TagBlock::Size && lastBlock.startsWith(TagBlock::Marker()))
        return size - TagBlock::Size;
    return size;
}

Id3v1File::BlockFound Id3v1File::readTagFromBytes(const QByteArray &file, TagRecord *record)
{
    return readTagBlock(file.size(), file.right(TagBlock::Size), record);
}

QByteArray Id3v1File::writeTagToBytes(const QByteArray &file, const TagRecord &record)
{
    const qint64 position = tagPosition(file.size(), file.right(TagBlock::Size));
    return file.left(position) + BuildTagBlock(record);
}

bool Id3v1File::readTag()
{
    // Everything read before is reset first, so a read that fails leaves no fields from an earlier
    // file. error_ is not reset here.
    valid_ = false;
    ClearTagRecord(record_);
    fileError_.clear();

    if (!IsExistingFile(filename_)) {
        error_ = kNoFile;
    } else {
        QFile file(filename_);
        if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
            fileError_ = Reason(file);
            setTagless();
        } else {
            const qint64 size = file.size();
            QByteArray block;
            if (size > TagBlock::Size && file.seek(size - TagBlock::Size))
                block = file.read(TagBlock::Size);
            // A seek or read that fails on a large enough file is a file error, not a missing tag.
            // A file of 128 bytes or fewer keeps an empty block and reaches TooSmall below.
            if (size > TagBlock::Size && block.size() != TagBlock::Size) {
                fileError_ = Reason(file);
                setTagless();
            } else {
                switch (readTagBlock(size, block, &record_)) {
                case BlockFound::TooSmall:
                    error_ = kTooSmall;
                    break;
                case BlockFound::NoTag:
                    error_ = kNoTag;
                    setTagless();
                    break;
                case BlockFound::Tag:
                    valid_ = true;
                    break;
                }
            }
            file.close();
        }
    }

    // When both errors are set, the system's reason is the one reported.
    if (!valid_ && onError)
        onError(*this, fileError_.isEmpty() ? error_ : fileError_);
    return valid_;
}

bool Id3v1File::writeTag()
{
    error_.clear();
    fileError_.clear();

    if (!IsExistingFile(filename_)) {
        error_ = kNoFile;
        raiseError(error_);
        return false;
    }

    // ExistingOnly: a file that vanished since the check is not created again.
    QFile file(filename_);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        fileError_ = Reason(file);
        raiseError(fileError_);
        return false;
    }

    const qint64 size = file.size();
    qint64 position = size;
    QByteArray last;
    bool ok = true;
    // A file of 128 bytes or fewer is not read: `last` stays empty, and the block goes at the end.
    if (size > TagBlock::Size) {
        if (file.seek(size - TagBlock::Size))
            last = file.read(TagBlock::Size);
        if (last.size() != TagBlock::Size)
            ok = false;
        else
            position = tagPosition(size, last);
    }
    if (!ok) {
        fileError_ = Reason(file);
        file.close();
        raiseError(fileError_);
        return false;
    }

    const QByteArray block = BuildTagBlock(record_);
    ok = file.seek(position) && WriteWhole(file, block);
    if (ok) {
        file.close();
        // Closing can still fail, so the file's error state is checked after close.
        ok = file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        fileError_ = Reason(file);
        // No part of the block stays behind: the old tag goes back in place,
        // and the file is cut back to its old length.
        if (!file.isOpen())
            file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered);
        if (file.isOpen()) {
            // Only when the old block was overwritten (position < size) is it written back.
            // resize(size) then removes whatever was appended past the old end.
            if (position < size && file.seek(position))
                WriteWhole(file, last);
            file.resize(size);
            file.close();
        }
        raiseError(fileError_);
        return false;
    }
    return true;
}

void Id3v1File::setTagless()
{
    ClearTagRecord(record_);
    // Fills the record as a found tag would, with the marker, genre 12 and the file's own name as
    // title.
    record_.marker = TagBlock::Marker();
    record_.title = nameTitle(filename_);
}

void Id3v1File::changed()
{
    if (onChange)
        onChange(*this);
}

void Id3v1File::raiseError(const QString &text)
{
    if (onError)
        onError(*this, text);
}
