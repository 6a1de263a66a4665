/*
 * Writes 16-bit samples to a file, either through libsndfile as WAV or directly as raw samples.
 * libsndfile's virtual I/O callbacks lead back into this object. Calls go create, then setFormat
 * once, then Write any number of times, then finish if wanted, then close, which finishes and then
 * names or removes a partial file according to its ending. Every byte gathers in buffer_ for the
 * file position position_ and reaches the descriptor through Flush with pwrite. A libsndfile seek
 * for a header update therefore flushes and only moves position_. error_ keeps the first failure,
 * and each later step reports it.
 */
#include "decode/core/PcmFileOutput.h"

#include "files/core/PartialName.h"
#include "files/core/PublishFile.h"
#include "files/core/RunLock.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;
// Written bytes the disk is asked to take while decoding goes on, in pieces
// of this size, so that the flush before the file gets its name waits only
// for the last piece.
constexpr qint64 kWritebackBytes = 4 << 20;

// `user` is the `this` handed to sf_open_virtual.
PcmFileOutput *Self(void *user)
{
    return static_cast<PcmFileOutput *>(user);
}

sf_count_t Length(void *user)
{
    return Self(user)->virtualLength();
}
sf_count_t Seek(sf_count_t offset, int whence, void *user)
{
    return Self(user)->virtualSeek(offset, whence);
}
sf_count_t Read(void *data, sf_count_t count, void *user)
{
    return Self(user)->virtualRead(data, count);
}
sf_count_t Write(const void *data, sf_count_t count, void *user)
{
    return Self(user)->virtualWrite(data, count);
}
sf_count_t Tell(void *user)
{
    return Self(user)->virtualTell();
}

// The order follows SF_VIRTUAL_IO's fields: file length, seek, read, write, tell.
SF_VIRTUAL_IO kVirtualIo = {Length, Seek, Read, Write, Tell};

} // namespace

PcmFileOutput::~PcmFileOutput()
{
    close();
}

QString PcmFileOutput::create(OutputTarget::Format format, const QString &path)
{
    close();
    error_.clear();
    format_ = format;
    formatSet_ = false;
    position_ = 0;
    writebackFrom_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferBytes);
    finalPath_.clear();
    writtenPath_ = path;
    ending_ = Ending::Drop;
    // A regular file grows under its partial name and gets the final name in
    // Close; anything else, such as a device or a pipe, is written in place.
    struct stat existing {};
    // A path that does not exist yet, and a regular file, both take the partial-name route. Only
    // an existing non-regular path is opened in place, without O_CREAT or O_TRUNC.
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    finalPath_ = path;
    writtenPath_ = PartialNameFor(path);
    return openPartial();
}

QString PcmFileOutput::openPartial()
{
    const QByteArray partial = QFile::encodeName(writtenPath_);
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    // O_EXCL and O_NOFOLLOW keep the open from taking an existing file or following a link at the
    // last name.
    fd_ = ::open(partial.constData(), kFlags, 0666);
    // errno is saved at once because RemoveUnlockedFile may change it.
    int code = errno;
    // When RemoveUnlockedFile succeeds, the open is tried once more; a second EEXIST is reported
    // as the file being in the way.
    if (fd_ < 0 && code == EEXIST && RemoveUnlockedFile(partial)) {
        fd_ = ::open(partial.constData(), kFlags, 0666);
        code = errno;
    }
    if (fd_ < 0) {
        if (code == EEXIST)
            return writtenPath_
                + QStringLiteral(
                       " is in the way: another run writes it, or it is not a file of this program");
        return QString::fromLocal8Bit(std::strerror(code));
    }
    // Held until Close has named or removed the file.
    code = HoldRunLock(fd_);
    if (code != 0) {
        ::unlink(partial.constData());
        ::close(fd_);
        fd_ = -1;
        return QString::fromLocal8Bit(std::strerror(code));
    }
    return {};
}

QString PcmFileOutput::setFormat(long sampleRate, int channels)
{
    // A second call changes nothing and returns error_, normally empty.
    if (!error_.isEmpty() || fd_ < 0 || formatSet_)
        return error_;
    formatSet_ = true;
    // Raw output needs no header, so no libsndfile handle is made.
    if (format_ == OutputTarget::Format::Raw)
        return {};
    SF_INFO info{};
    info.samplerate = int(sampleRate);
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // sf_open_virtual writes the header through virtualWrite into buffer_.
    sndfile_ = sf_open_virtual(&kVirtualIo, SFM_WRITE, &info, this);
    // A reason a callback already stored is kept; otherwise sf_strerror(nullptr) gives
    // libsndfile's reason for the failed open.
    if (!sndfile_ && error_.isEmpty())
        error_ = QString::fromLocal8Bit(sf_strerror(nullptr));
    return error_;
}

QString PcmFileOutput::Write(const qint16 *samples, std::size_t count)
{
    if (!error_.isEmpty() || fd_ < 0)
        return error_.isEmpty() ? QStringLiteral("The output file is not open") : error_;
    if (format_ == OutputTarget::Format::Wav) {
        if (!sndfile_)
            return QStringLiteral("The output file has no format yet");
        // `count` counts samples, not frames.
        const sf_count_t done = sf_write_short(sndfile_, samples, sf_count_t(count));
        if (done != sf_count_t(count) && error_.isEmpty())
            error_ = QString::fromLocal8Bit(sf_strerror(sndfile_));
        return error_;
    }
    // On a little-endian host the samples go out as they are; otherwise each is swapped and
    // written alone. Failures land in error_ rather than in virtualWrite's result.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        virtualWrite(samples, qint64(count * sizeof(qint16)));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const qint16 sample = qToLittleEndian(samples[i]);
            virtualWrite(&sample, sizeof sample);
        }
    }
    return error_;
}

QString PcmFileOutput::finish()
{
    if (fd_ < 0 || !error_.isEmpty())
        return error_;
    if (format_ == OutputTarget::Format::Wav && !formatSet_)
        setFormat(44100, 2); // nothing decoded yet: an empty but valid WAV file
    if (sndfile_)
        sf_command(sndfile_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    Flush();
    return error_;
}

QString PcmFileOutput::close()
{
    if (fd_ < 0)
        return {};
    // A failure in finish stops nothing here; error_ then makes publish remove the partial file.
    finish();
    if (sndfile_) {
        // The header already tells the length; sf_close rewrites it the same.
        sf_close(sndfile_);
        sndfile_ = nullptr;
        // sf_close may write through virtualWrite, so the buffer is flushed again.
        Flush();
    }
    if (finalPath_.isEmpty()) {
        if (::close(fd_) != 0)
            fail(errno);
    } else {
        // Only a file that may get its name is synced; a dropped one is about to be unlinked.
        if (error_.isEmpty() && ending_ != Ending::Drop && ::fsync(fd_) != 0)
            fail(errno);
        publish();    // while the lock is held
        ::close(fd_); // everything is on disk already
    }
    fd_ = -1;
    buffer_.clear();
    buffer_.shrink_to_fit();
    return error_;
}

void PcmFileOutput::publish()
{
    const QByteArray partial = QFile::encodeName(writtenPath_);
    const QByteArray target = QFile::encodeName(finalPath_);
    bool named = false;
    // rename replaces whatever has the final name in a single step.
    if (error_.isEmpty() && ending_ == Ending::Replace) {
        named = ::rename(partial.constData(), target.constData()) == 0;
        if (!named)
            fail(errno);
    } else if (error_.isEmpty() && ending_ == Ending::KeepIfFree) {
        named = RenameUnlessTaken(partial, target);
        // What has the name stays; the shorter file is not wanted then.
        if (!named && errno != EEXIST)
            fail(errno);
    }
    // Syncing the directory makes the new name last. A file left unnamed, including after any
    // failure, is unlinked.
    if (named)
        SyncDirectoryOf(finalPath_);
    else
        ::unlink(partial.constData());
}

void PcmFileOutput::fail(int code)
{
    // Only the first failure is kept.
    if (error_.isEmpty())
        error_ = QString::fromLocal8Bit(std::strerror(code));
}

bool PcmFileOutput::Flush()
{
    std::size_t done = 0;
    while (done < buffer_.size() && error_.isEmpty()) {
        const ssize_t wrote =
            ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done, position_ + qint64(done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            fail(wrote < 0 ? errno : ENOSPC);
        else
            done += std::size_t(wrote);
    }
    // position_ advances by what was written, and the buffer is dropped whether or not every byte
    // went out.
    position_ += qint64(done);
    buffer_.clear();
    // Only a file that is flushed before its rename gains from early writes.
    if (!finalPath_.isEmpty() && position_ - writebackFrom_ >= kWritebackBytes) {
        ::sync_file_range(fd_, writebackFrom_, position_ - writebackFrom_, SYNC_FILE_RANGE_WRITE);
        writebackFrom_ = position_;
    }
    return error_.isEmpty();
}

qint64 PcmFileOutput::virtualLength()
{
    // Flushing first makes st_size include the buffered bytes.
    Flush();
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail(errno);
        return -1;
    }
    return qint64(info.st_size);
}

qint64 PcmFileOutput::virtualSeek(qint64 offset, int whence)
{
    // The buffered bytes belong at the old position_, so they go out before position_ moves.
    if (!Flush())
        return -1;
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target = position_ + offset;
    else if (whence == SEEK_END)
        target = virtualLength() + offset;
    if (target < 0)
        return -1;
    position_ = target;
    return position_;
}

qint64 PcmFileOutput::virtualRead(void *data, qint64 count)
{
    if (!Flush())
        return 0;
    const ssize_t got = ::pread(fd_, data, std::size_t(count), position_);
    if (got < 0)
        return 0; // a write-only file: libsndfile only peeks
    // position_ advances only by bytes actually read.
    position_ += got;
    return got;
}

qint64 PcmFileOutput::virtualWrite(const void *data, qint64 count)
{
    if (!error_.isEmpty())
        return 0;
    const char *bytes = static_cast<const char *>(data);
    // Bytes that would overflow the buffer make it flush first.
    if (buffer_.size() + std::size_t(count) > kBufferBytes && !Flush())
        return 0;
    // A piece of at least a buffer's size is copied into the now empty buffer and flushed at once.
    if (std::size_t(count) >= kBufferBytes) {
        buffer_.assign(bytes, bytes + count);
        return Flush() ? count : 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    return count;
}
