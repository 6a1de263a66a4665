#pragma once

#include "tags/core/TagRecord.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// Reads and writes the ID3v1 tag of an MPEG audio file: the 128-byte block at
// the very end of the file that starts with the upper-case bytes "TAG".
//
// One instance serves any number of files in turn: setting Filename reads that
// file's tag into the record; the field setters change only the record; WriteTag
// puts the record into the file. Each read and write opens the file and closes
// it again, touches only the file's last 128 bytes, never creates a file and
// never shrinks one.
//
// Two kinds of failure are kept apart:
//  - Error: the tag's own failures ("File does not exist!", "File too small to
//    be a MP3 file!", "MP3 does not contain a mp3 tag or wrong file format!").
//    A read never clears it; WriteTag clears it first.
//  - FileError: the file exists but could not be opened, read or written
//    (read-only, no permission, vanished, disk full): the system's reason, for
//    example "Permission denied". Each read and write clears it first. After
//    such a read the record holds what a file without a tag gives: the marker
//    "TAG", the file's own name as title, genre 12, the other texts empty.
// Both kinds raise onError with their text.
class Id3v1File {
public:
    using NotifyEvent = std::function<void(Id3v1File &sender)>;
    using ErrorEvent = std::function<void(Id3v1File &sender, const QString &error)>;

    Id3v1File();
    Id3v1File(const Id3v1File &) = delete;
    Id3v1File &operator=(const Id3v1File &) = delete;

    // The file whose tag is read and written. Setting it (even to the same
    // text) stores the path, runs ReadTag and then raises onFileNameChange.
    // An empty path is a read that fails with "File does not exist!".
    QString filename() const { return filename_; }
    void setFilename(const QString &path);
    // Empties Filename, Error and FileError without a read; the record stays.
    void clearFilename();

    bool valid() const { return valid_; }
    QString error() const { return error_; }
    QString fileError() const { return fileError_; }

    // The fields; each setter stores at most the field's width (30 bytes, 4 for
    // the year) and then raises onChange.
    QByteArray title() const { return record_.title; }
    QByteArray artist() const { return record_.artist; }
    QByteArray album() const { return record_.album; }
    QByteArray year() const { return record_.year; }
    QByteArray comment() const { return record_.comment; }
    std::uint8_t genreID() const { return record_.genreId; }
    void setTitle(const QByteArray &text);
    void setArtist(const QByteArray &text);
    void setAlbum(const QByteArray &text);
    void setYear(const QByteArray &text);
    void setComment(const QByteArray &text);
    void setGenreID(std::uint8_t genre);

    const TagRecord &record() const { return record_; }

    // Writes the record as a 128-byte block into the file named by Filename:
    // over its old block when its last 128 bytes start with "TAG", else
    // appended. True when the block was written; otherwise Error or FileError
    // tells why and the file is as it was: a block that the system cut short
    // (a full disk, a file-size limit) is taken back. No file is ever created.
    bool writeTag();

    // The rules of ReadTag and WriteTag on a file held in memory, for callers
    // that have its bytes rather than its name. What the last block of a file
    // of `size` bytes holds (`lastBlock`: its last 128 bytes, or all of a
    // smaller file); the record is filled when a tag is found.
    enum class BlockFound { TooSmall, NoTag, Tag };
    static BlockFound readTagBlock(qint64 size, const QByteArray &lastBlock, TagRecord *record);
    // Where WriteTag puts the block: over the old one, else at the end.
    static qint64 tagPosition(qint64 size, const QByteArray &lastBlock);
    static BlockFound readTagFromBytes(const QByteArray &file, TagRecord *record);
    // The file with the record written as WriteTag writes it.
    static QByteArray writeTagToBytes(const QByteArray &file, const TagRecord &record);

    // The title that a file without a tag gets: the first 30 bytes of its own
    // name (the part after the last '/'), extension included, as Latin-1.
    static QByteArray nameTitle(const QString &path);

    NotifyEvent onFileNameChange;
    NotifyEvent onChange;
    ErrorEvent onError;

private:
    // Runs when Filename is set; true when a tag was found.
    bool readTag();
    void setTagless();
    void changed();
    void raiseError(const QString &text);

    QString filename_;
    bool valid_ = false;
    TagRecord record_;
    QString error_;
    QString fileError_;
};
