/*
 * Decodes MPEG audio with libmpg123, feeding it from a file descriptor through this object's own
 * read and seek callbacks. Read hands out bytes from a 64 KiB buffer and refills it from the
 * descriptor. On a seekable input, a one-byte read during a frame search first looks ahead in
 * blocks for any 0xFF. If none remains, it reports the end of the input. Seek moves inside the
 * buffered bytes without a system call, else repositions the descriptor and empties the buffer.
 * bufferStart_, filled_ and next_ tie the buffer to input offsets, and syncSearchFrom_ and syncAt_
 * cache the last look-ahead.
 */
#include "decode/core/MpegStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mpg123.h>
#include <unistd.h>

namespace {

// Large enough that a frame search costs no system call per byte, small
// enough to stay out of the way of memory.
constexpr size_t kBufferBytes = 64 * 1024;
// The frame search asks for one byte at a time.
constexpr size_t kSearchRead = 1;

} // namespace

MpegStream::~MpegStream()
{
    close();
}

QString MpegStream::open(int fd, bool forceStereo)
{
    // Opening again first releases the previous handle and buffer.
    close();
    fd_ = fd;
    // lseek fails on a pipe or socket: the input is then not seekable, its offsets count from 0,
    // and Seek refuses every move.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    seekable_ = at >= 0;
    bufferStart_ = seekable_ ? at : 0;
    filled_ = 0;
    next_ = 0;
    readError_ = 0;
    // Clearing the cache keeps a look-ahead made on a previous input from being reused.
    syncSearchFrom_ = -1;
    syncAt_ = -1;
    buffer_.resize(kBufferBytes);

    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (!handle_)
        return QString::fromLatin1(mpg123_plain_strerror(error));
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | (forceStereo ? MPG123_FORCE_STEREO : 0), 0);
    // Every rate the library knows, always as 16-bit samples.
    mpg123_format_none(handle_);
    // mpg123_format_none has cleared every format, so this loop admits only signed 16-bit mono or
    // stereo output, at each rate mpg123_rates lists.
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // libmpg123 passes the `this` given to mpg123_open_handle back to readFor and seekFor as
    // `self`. There is no cleanup callback, since the descriptor stays the caller's.
    if (mpg123_replace_reader_handle(handle_, &MpegStream::readFor, &MpegStream::seekFor, nullptr)
            != MPG123_OK
        || mpg123_open_handle(handle_, this) != MPG123_OK)
        return Failure();
    return {};
}

void MpegStream::close()
{
    // handle_ is reset to null, so a second close only resets the descriptor and buffer.
    if (handle_) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
        handle_ = nullptr;
    }
    fd_ = -1;
    // shrink_to_fit gives the buffer's memory back; open sizes it again.
    buffer_.clear();
    buffer_.shrink_to_fit();
}

void MpegStream::resyncWithoutLimit()
{
    if (handle_)
        mpg123_param(handle_, MPG123_RESYNC_LIMIT, -1, 0);
}

QString MpegStream::Failure() const
{
    const QString system = readFailure();
    // Without a handle there is no libmpg123 error to ask for, so the system's text, possibly
    // empty, is all there is.
    if (!system.isEmpty() || !handle_)
        return system;
    return QString::fromLatin1(mpg123_plain_strerror(mpg123_errcode(handle_)));
}

QString MpegStream::readFailure() const
{
    return readError_ != 0 ? QString::fromLocal8Bit(std::strerror(readError_)) : QString();
}

ssize_t MpegStream::readFor(void *self, void *data, size_t count)
{
    return static_cast<MpegStream *>(self)->Read(data, count);
}

off_t MpegStream::seekFor(void *self, off_t offset, int whence)
{
    return static_cast<MpegStream *>(self)->Seek(offset, whence);
}

ssize_t MpegStream::Read(void *data, size_t count)
{
    // The input offset of the next byte to hand out is bufferStart_ + next_. Returning 0 there
    // tells libmpg123 the input has ended, which stops its byte-by-byte search.
    if (count == kSearchRead && seekable_ && noFrameCanStartFrom(bufferStart_ + off_t(next_)))
        return 0;
    // The buffer is used up, so bufferStart_ moves to where the descriptor stands, keeping it at
    // bufferStart_ + filled_.
    if (next_ == filled_) {
        bufferStart_ += off_t(filled_);
        filled_ = 0;
        next_ = 0;
        // A large read goes straight to the caller.
        char *into = count >= buffer_.size() ? static_cast<char *>(data) : buffer_.data();
        // Example with a 65536-byte buffer: a request for 100000 bytes reads up to 100000 straight
        // into `data`, and the buffer stays empty.
        const size_t room = count >= buffer_.size() ? count : buffer_.size();
        ssize_t got = 0;
        do {
            got = ::read(fd_, into, room);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            // Only the first failure's errno is kept; -1 reports the failure to libmpg123.
            if (readError_ == 0)
                readError_ = errno;
            return -1;
        }
        if (into == data) {
            // After a direct read the buffer stays empty, so advancing bufferStart_ by `got` keeps
            // the descriptor at bufferStart_ + filled_.
            bufferStart_ += off_t(got);
            return got;
        }
        // At the end of the input `got` is 0, so `given` below is 0, which libmpg123 takes as the
        // end.
        filled_ = size_t(got);
    }
    // A request is served only from the buffer: with 10 bytes left, a request for 4096 gets 10.
    const size_t given = std::min(count, filled_ - next_);
    std::memcpy(data, buffer_.data() + next_, given);
    next_ += given;
    return ssize_t(given);
}

// True when no byte from `offset` to the end of the input is 0xFF, the first
// byte of every frame header.
bool MpegStream::noFrameCanStartFrom(off_t offset)
{
    // A cached answer holds from the search start up to and including the 0xFF found, or anywhere
    // past the start when none was found. Example: a search from 1000 that found 0xFF at 1500
    // answers for offsets 1000 to 1500, and offset 1501 starts a new search.
    const bool known =
        syncSearchFrom_ >= 0 && offset >= syncSearchFrom_ && (syncAt_ < 0 || offset <= syncAt_);
    if (!known) {
        syncSearchFrom_ = offset;
        syncAt_ = -1;
        off_t at = offset;
        // What the buffer holds first, then blocks read beside it.
        if (offset >= bufferStart_ && offset < bufferStart_ + off_t(filled_)) {
            const char *begin = buffer_.data() + (offset - bufferStart_);
            const char *end = buffer_.data() + filled_;
            if (const void *found = std::memchr(begin, 0xFF, size_t(end - begin))) {
                syncAt_ = offset + (static_cast<const char *>(found) - begin);
                return false;
            }
            // The buffered bytes from `offset` hold no 0xFF, so the block search starts where the
            // buffer ends. For an offset outside the buffer, it starts at `offset` itself.
            at = bufferStart_ + off_t(filled_);
        }
        std::vector<char> block(kBufferBytes);
        // lseek with SEEK_DATA moves the descriptor, so its position is put back after the search.
        const off_t resume = bufferStart_ + off_t(filled_); // where the descriptor stands
        for (;;) {
            // A hole of a sparse file holds zeros only: on to its end.
            const off_t data = ::lseek(fd_, at, SEEK_DATA);
            // ENXIO means only holes or the end lie past `at`, so no 0xFF remains. With any other
            // failure, `at` stays as it is and the block is read.
            if (data < 0 && errno == ENXIO)
                break;
            if (data > at)
                at = data;
            const ssize_t got = ::pread(fd_, block.data(), block.size(), at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // After a failed pread the cache is dropped and false is returned, so libmpg123
                // reads on and the normal read reports the failure.
                syncSearchFrom_ = -1; // the read itself tells what failed
                break;
            }
            // The end of the input with no 0xFF found leaves syncAt_ at -1.
            if (got == 0)
                break;
            if (const void *found = std::memchr(block.data(), 0xFF, size_t(got))) {
                syncAt_ = at + (static_cast<const char *>(found) - block.data());
                break;
            }
            at += got;
        }
        ::lseek(fd_, resume, SEEK_SET);
        if (syncSearchFrom_ < 0)
            return false;
    }
    return syncAt_ < 0;
}

off_t MpegStream::Seek(off_t offset, int whence)
{
    if (!seekable_) {
        // ESPIPE is what lseek itself sets for a pipe.
        errno = ESPIPE;
        return -1;
    }
    off_t target = 0;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        // SEEK_CUR counts from the next byte to hand out, not from the descriptor, which stands
        // filled_ - next_ bytes further on.
        target = bufferStart_ + off_t(next_) + offset;
        break;
    case SEEK_END: {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0)
            return -1;
        // lseek to the end moved the descriptor, so the buffer is dropped and bufferStart_ set to
        // keep bufferStart_ + filled_ its position.
        bufferStart_ = end;
        filled_ = 0;
        next_ = 0;
        target = end + offset;
        break;
    }
    default:
        errno = EINVAL;
        return -1;
    }
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    // Within what the buffer holds: no system call.
    if (target >= bufferStart_ && target <= bufferStart_ + off_t(filled_)) {
        // A target equal to the buffer's end sets next_ to filled_. Example: buffer at 0 holding
        // 65536 bytes, seek to 65536, and the next Read refills from where the descriptor stands.
        next_ = size_t(target - bufferStart_);
        return target;
    }
    // Outside the buffer, the descriptor moves and the buffer starts empty at the target.
    if (::lseek(fd_, target, SEEK_SET) < 0)
        return -1;
    bufferStart_ = target;
    filled_ = 0;
    next_ = 0;
    return target;
}
