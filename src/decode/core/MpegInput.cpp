#include "decode/core/MpegInput.h"

#include "decode/core/SoundTime.h"
#include "files/core/InputFile.h"

#include <QFile>

#include <algorithm>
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

} // namespace

MpegInput::~MpegInput()
{
    close();
}

QString MpegInput::open(const QString &path)
{
    close();
    QString reason;
    fd_ = OpenInputFile(path, &reason); // never waits: only a regular file is opened
    if (fd_ < 0)
        return reason;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int code = errno;
        close();
        return SystemReason(code);
    }
    size_ = quint64(info.st_size);
    reason = scan();
    if (reason.isEmpty())
        reason = start();
    if (!reason.isEmpty())
        close();
    return reason;
}

// Reads the frame headers of a regular file, then goes back to its start.
QString MpegInput::scan()
{
    scanned_ = false;
    scan_ = {};
    if (size_ == 0)
        return {}; // not a regular file (an empty one has nothing to scan)
    const QString reason = ScanMpegFrames(fd_, scan_);
    if (!reason.isEmpty())
        return reason;
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        return SystemReason(errno);
    scanned_ = true;
    return {};
}

// Makes a decoder on the open file at its current place and finds the format.
QString MpegInput::start()
{
    atStart_ = true;
    skipping_ = false;
    framesOut_ = 0;
    pendingFailure_.clear();
    if (const QString reason = stream_.open(fd_, scanned_ && scan_.mixedChannels()); !reason.isEmpty())
        return reason;
    int encoding = 0;
    if (mpg123_getformat(stream_.handle(), &rate_, &channels_, &encoding) != MPG123_OK) {
        // A read error of the system tells more than "no frame".
        const QString system = stream_.readFailure();
        return system.isEmpty() ? NoAudioReason() : system;
    }
    stream_.resyncWithoutLimit();
    return {};
}

QString MpegInput::rewind()
{
    if (!isOpen())
        return NoAudioReason();
    stream_.close(); // leaves our descriptor open
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        return SystemReason(errno);
    return start();
}

void MpegInput::close()
{
    stream_.close();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_ = 0;
    scanned_ = false;
    scan_ = {};
    rate_ = 0;
    channels_ = 0;
    atStart_ = true;
    skipping_ = false;
    framesOut_ = 0;
    pendingFailure_.clear();
}

MpegInput::Read MpegInput::readSamples(unsigned char *buffer, std::size_t capacity, std::size_t &got,
                                       QString *reason)
{
    got = 0;
    if (!isOpen()) {
        *reason = NoAudioReason();
        return Read::Failed;
    }
    if (!pendingFailure_.isEmpty()) {
        *reason = pendingFailure_;
        return Read::Failed;
    }
    for (;;) {
        std::size_t bytes = 0;
        const int result = mpg123_read(stream_.handle(), buffer, capacity, &bytes);
        // The samples of this call are in the format that held before any
        // change it announces.
        if (!skipping_) {
            got = bytes;
            framesOut_ += bytes / (sizeof(qint16) * std::size_t(channels_));
        }
        if (got > 0)
            atStart_ = false;
        switch (result) {
        case MPG123_OK:
            if (got == 0 && skipping_)
                continue;
            return Read::Data;
        case MPG123_DONE:
            // libmpg123 ends only at the end of the input; should it stop
            // before the last frame the scan found, that is no end.
            if (scanned_
                && quint64(std::max<off_t>(0, mpg123_tell_stream(stream_.handle()))) < scan_.audioEnd) {
                pendingFailure_ = QStringLiteral("Decoding stopped at %1, before the end of the sound")
                                      .arg(MinutesSeconds(secondsOut()));
                if (got > 0)
                    return Read::Data;
                *reason = pendingFailure_;
                return Read::Failed;
            }
            return Read::End;
        case MPG123_NEW_FORMAT:
            pendingFailure_ = followFormat();
            if (got > 0)
                return Read::Data;
            if (!pendingFailure_.isEmpty()) {
                *reason = pendingFailure_;
                return Read::Failed;
            }
            continue;
        default:
            // Past damage libmpg123 looks for the next frame to the end of
            // the input: whatever else stops it is a failure.
            pendingFailure_ = stream_.Failure();
            if (got > 0)
                return Read::Data;
            *reason = pendingFailure_;
            return Read::Failed;
        }
    }
}

// A later frame with another format: frames of another rate in a scanned file
// are damaged headers (a real change was refused on opening) and are left
// out; anywhere else a change of format ends the decode.
QString MpegInput::followFormat()
{
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(stream_.handle(), &rate, &channels, &encoding) != MPG123_OK)
        return stream_.Failure();
    if (rate != rate_) {
        if (scanned_) {
            skipping_ = true;
            return {};
        }
        return RateChangeReason(rate_, rate, secondsOut());
    }
    skipping_ = false;
    if (channels != channels_)
        return QStringLiteral("The channel count changes from %1 to %2 at %3")
            .arg(channels_)
            .arg(channels)
            .arg(MinutesSeconds(secondsOut()));
    return {};
}

double MpegInput::secondsOut() const
{
    return rate_ > 0 ? double(framesOut_) / double(rate_) : 0.0;
}

quint64 MpegInput::consumed() const
{
    if (!isOpen())
        return 0;
    // libmpg123 skips a tag by seeking past it, also past the end of a file
    // whose tag claims more than the file holds.
    if (framesOut_ == 0)
        return 0;
    const off_t position = mpg123_tell_stream(stream_.handle());
    quint64 at = position > 0 ? quint64(position) : 0;
    // The frame being decoded starts here: its samples may not all be out yet.
    if (const off_t frame = mpg123_framepos(stream_.handle()); frame > 0)
        at = std::min(at, quint64(frame));
    return size_ > 0 ? std::min(at, size_) : at;
}
