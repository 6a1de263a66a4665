#pragma once

#include "decode/core/MpegFrameScan.h"
#include "decode/core/MpegStream.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>

// One MPEG audio file read as a stream through libmpg123 and decoded into
// 16-bit signed native-endian interleaved samples at the source's own rate and
// channel count, with libmpg123's defaults otherwise (gapless trimming of
// encoder delay and padding where a LAME tag tells them), the same as the
// mpg123 program writes with -w. Memory stays flat whatever the file's length.
//
// A regular file's frame headers are read whole on opening (FrameScan), and
// the samples keep one format to the end: a file whose sample rate changes is
// refused with the place of the change; one with mono and stereo frames is
// decoded in stereo throughout, a mono frame on both channels. Damage is
// decoded through as players do: libmpg123 looks for the next frame as far as
// it takes, and frames of a damaged header at another rate are left out; the
// scan tells how much sound that costs. A decode that stops before the last
// frame is a failure, never the end. (An input that is not a regular file is
// decoded as it comes, and a change of format there ends it as a failure.)
class MpegInput {
public:
    MpegInput() = default;
    ~MpegInput();
    MpegInput(const MpegInput &) = delete;
    MpegInput &operator=(const MpegInput &) = delete;

    // Opens `path` and finds its first audio frame. Empty on success, else the
    // reason in plain words (the system's reason when the file cannot be
    // opened). Only a regular file (or a link to one) is read: a named pipe or
    // a device is refused at once, without waiting for a writer.
    QString open(const QString &path);
    // Back to the beginning of the file; empty on success, else the reason.
    QString rewind();
    void close();
    bool isOpen() const { return stream_.handle() != nullptr; }

    long sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // What the scan on opening found damaged (nothing for an input that is
    // not a regular file).
    bool damaged() const { return scan_.damaged; }
    double lostSeconds() const { return scan_.lostSeconds; }
    double damageAt() const { return scan_.damageAt; }

    enum class Read { Data, End, Failed };
    // Decodes up to `capacity` bytes of samples into `buffer`; `got` tells how
    // many. End once the whole input is consumed (with the last samples in
    // `got`); Failed with the reason in *reason.
    Read readSamples(unsigned char *buffer, std::size_t capacity, std::size_t &got, QString *reason);

    // The input bytes whose samples have been handed out so far: 0 before
    // the first samples, never more than libmpg123 has read. What it has read
    // ahead (the first frames while opening, the frame in hand) is not
    // counted, so a position never runs ahead of the samples given out.
    quint64 consumed() const;
    quint64 size() const { return size_; }
    // True until samples have been read since opening or rewinding.
    bool atStart() const { return atStart_; }

private:
    QString scan();
    QString start();
    QString followFormat();
    double secondsOut() const;

    MpegStream stream_;
    int fd_ = -1;
    quint64 size_ = 0;
    bool scanned_ = false;
    FrameScan scan_;
    long rate_ = 0;
    int channels_ = 0;
    bool atStart_ = true;
    bool skipping_ = false;  // the frames being decoded are at another rate: damaged headers
    quint64 framesOut_ = 0;  // sample frames handed out since the start
    QString pendingFailure_; // told at the next read, after the samples before it
};
