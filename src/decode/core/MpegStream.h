#pragma once

#include <QString>

#include <sys/types.h>
#include <vector>

struct mpg123_handle_struct;

// One libmpg123 handle reading an open descriptor through a reader of our own:
// reads go through a buffer (libmpg123 reads a byte at a time while it looks
// for the next frame, a system call each without one), and the first read the
// system refuses is kept with its code, so that a reason comes from the call
// that failed and never from a stale errno. While libmpg123 searches a byte
// at a time, the reader looks ahead in large blocks: with no byte left that
// could begin a frame, the input ends there (gigabytes of zeros after the
// sound take a moment, not minutes). Settings: quiet, 16-bit samples at
// the stream's own rate and channel count (or always two channels, a mono
// frame on both, when asked), libmpg123's defaults otherwise.
class MpegStream {
public:
    MpegStream() = default;
    ~MpegStream();
    MpegStream(const MpegStream &) = delete;
    MpegStream &operator=(const MpegStream &) = delete;

    // Starts a handle on `fd` at its current offset; empty on success, else
    // libmpg123's reason. The descriptor stays the caller's.
    QString open(int fd, bool forceStereo);
    void close();
    mpg123_handle_struct *handle() const { return handle_; }

    // Once the first frame is found: past damage, look for the next frame to
    // the end of the input rather than give up after libmpg123's byte limit
    // (the search for the first frame keeps its own limit, as the mpg123
    // program has it, so that a file of other data is not taken for sound).
    void resyncWithoutLimit();

    // The system's reason for a read that failed, else libmpg123's words for
    // its last error.
    QString Failure() const;
    // The system's reason for a read that failed; empty when none did.
    QString readFailure() const;

private:
    static ssize_t readFor(void *self, void *data, size_t count);
    static off_t seekFor(void *self, off_t offset, int whence);
    ssize_t Read(void *data, size_t count);
    off_t Seek(off_t offset, int whence);
    bool noFrameCanStartFrom(off_t offset);

    mpg123_handle_struct *handle_ = nullptr;
    int fd_ = -1;
    bool seekable_ = false;
    std::vector<char> buffer_;
    off_t bufferStart_ = 0; // input offset of buffer_[0]; the descriptor stands at bufferStart_ + filled_
    size_t filled_ = 0;
    size_t next_ = 0;   // the next byte to hand out
    int readError_ = 0; // errno of the first read that failed
    // The first byte at or after syncSearchFrom_ that could begin a frame
    // (0xFF); -1 for none up to the end of the input.
    off_t syncSearchFrom_ = -1;
    off_t syncAt_ = -1;
};
