#include "decode/core/MpegInput.h"

#include "queues/core/InputFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

const QString kNoAudio = QStringLiteral("The file holds no MPEG audio frame that can be decoded");

} // namespace

MpegInput::~MpegInput()
{
    Close();
}

QString MpegInput::Open(const QString &path)
{
    Close();
    QString reason;
    fd_ = OpenInputFile(path, &reason);   // never waits: only a regular file is opened
    if (fd_ < 0)
        return reason;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int code = errno;
        Close();
        return SystemReason(code);
    }
    size_ = quint64(info.st_size);
    reason = Start();
    if (!reason.isEmpty())
        Close();
    return reason;
}

// Makes a decoder on the open file at its current place and finds the format.
QString MpegInput::Start()
{
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (!handle_)
        return QString::fromLatin1(mpg123_plain_strerror(error));
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every rate and channel count the stream has, always as 16-bit samples.
    mpg123_format_none(handle_);
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_fd(handle_, fd_) != MPG123_OK)
        return QString::fromLatin1(mpg123_strerror(handle_));
    atStart_ = true;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate_, &channels_, &encoding) != MPG123_OK) {
        // A read error of the system tells more than "no frame".
        return mpg123_errcode(handle_) == MPG123_ERR_READER && errno != 0 ? SystemReason(errno) : kNoAudio;
    }
    return {};
}

QString MpegInput::Rewind()
{
    if (!handle_)
        return kNoAudio;
    mpg123_close(handle_);   // leaves our descriptor open
    mpg123_delete(handle_);
    handle_ = nullptr;
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        return SystemReason(errno);
    return Start();
}

void MpegInput::Close()
{
    if (handle_) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
        handle_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_ = 0;
    rate_ = 0;
    channels_ = 0;
    atStart_ = true;
}

MpegInput::Read MpegInput::ReadSamples(unsigned char *buffer, std::size_t capacity, std::size_t &got,
                                       QString *reason)
{
    got = 0;
    if (!handle_) {
        *reason = kNoAudio;
        return Read::Failed;
    }
    for (;;) {
        errno = 0;
        const int result = mpg123_read(handle_, buffer, capacity, &got);
        if (got > 0)
            atStart_ = false;
        switch (result) {
        case MPG123_OK:
            return Read::Data;
        case MPG123_DONE:
            return Read::End;
        case MPG123_NEW_FORMAT:
            // A later frame with another format: the samples keep coming at
            // the first frame's settings, as the mpg123 program writes them.
            if (got > 0)
                return Read::Data;
            continue;
        default:
            // The system failed to read: a failure. Anything else is data that
            // does not decode after the audio (junk, a frame cut short): the
            // mpg123 program ends the file there, and so do we.
            if (mpg123_errcode(handle_) == MPG123_ERR_READER) {
                *reason = errno != 0 ? SystemReason(errno) : QString::fromLatin1(mpg123_strerror(handle_));
                return Read::Failed;
            }
            return Read::End;
        }
    }
}

quint64 MpegInput::consumed() const
{
    if (!handle_)
        return 0;
    const off_t position = mpg123_tell_stream(handle_);
    return position > 0 ? quint64(position) : 0;
}
