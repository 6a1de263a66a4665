#include "decode/core/MpegFrameScan.h"

#include "decode/core/MpegStream.h"
#include "decode/core/SoundTime.h"

#include <cstring>
#include <mpg123.h>
#include <unistd.h>

namespace {

// Frames at another sample rate that last no longer than this are damaged
// headers; a longer run is sound at another rate.
constexpr double kMostDamagedRunSeconds = 0.5;

// The size of the tag that starts with `head` (`got` bytes of it); 0 when no
// tag starts there.
quint64 TagSize(const unsigned char *head, ssize_t got)
{
    if (got >= 10 && std::memcmp(head, "ID3", 3) == 0 && (head[6] | head[7] | head[8] | head[9]) < 0x80) {
        const quint64 body =
            (quint64(head[6]) << 21) | (quint64(head[7]) << 14) | (quint64(head[8]) << 7) | head[9];
        const bool footer = (head[5] & 0x10) != 0;
        return 10 + body + (footer ? 10 : 0);
    }
    if (got >= 3 && std::memcmp(head, "TAG", 3) == 0)
        return 128;
    if (got >= 32 && std::memcmp(head, "APETAGEX", 8) == 0) {
        const quint64 size = quint64(head[12]) | (quint64(head[13]) << 8) | (quint64(head[14]) << 16)
            | (quint64(head[15]) << 24);
        return 32 + size; // the header, then items and footer
    }
    return 0;
}

// How many of the bytes from `from` up to `to` are neither tags nor frames.
quint64 UnknownBytes(int fd, quint64 from, quint64 to)
{
    while (from < to) {
        unsigned char head[32];
        const ssize_t got = ::pread(fd, head, sizeof head, off_t(from));
        const quint64 tag = got > 0 ? TagSize(head, got) : 0;
        if (tag == 0)
            break;
        from += tag;
    }
    return from < to ? to - from : 0;
}

} // namespace

QString NoAudioReason()
{
    return QStringLiteral("The file holds no MPEG audio frame that can be decoded");
}

QString RateChangeReason(long from, long to, double seconds)
{
    return QStringLiteral("The sample rate changes from %1 Hz to %2 Hz at %3")
        .arg(from)
        .arg(to)
        .arg(MinutesSeconds(seconds));
}

QString ScanMpegFrames(int fd, FrameScan &scan)
{
    scan = {};
    MpegStream stream;
    if (const QString reason = stream.open(fd, false); !reason.isEmpty())
        return reason;
    mpg123_handle *handle = stream.handle();
    int result = mpg123_framebyframe_next(handle);
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
        const QString system = stream.readFailure();
        return system.isEmpty() ? NoAudioReason() : system;
    }
    stream.resyncWithoutLimit();

    quint64 frameBytes = 0; // of the frames at the file's rate
    quint64 unknownBytes = 0;
    double damagedSeconds = 0; // of frames at another rate
    const auto noteDamage = [&](double at) {
        if (!scan.damaged)
            scan.damageAt = at;
        scan.damaged = true;
    };
    long runRate = 0; // the first rate of a run at another rate; 0 outside one
    double runStart = 0;
    double runSeconds = 0;
    for (;; result = mpg123_framebyframe_next(handle)) {
        if (result == MPG123_DONE)
            break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            return stream.Failure();
        mpg123_frameinfo info{};
        if (mpg123_info(handle, &info) != MPG123_OK || info.rate <= 0)
            return stream.Failure();
        const quint64 at = quint64(mpg123_framepos(handle));
        if (scan.audioEnd > 0 && at > scan.audioEnd) {
            const quint64 unknown = UnknownBytes(fd, scan.audioEnd, at);
            if (unknown > 0)
                noteDamage(scan.seconds);
            unknownBytes += unknown;
        }
        scan.audioEnd = at + quint64(info.framesize);
        const double frameSeconds = double(mpg123_spf(handle)) / double(info.rate);
        if (scan.sampleRate == 0)
            scan.sampleRate = info.rate;
        if (info.rate != scan.sampleRate) {
            if (runRate == 0) {
                runRate = info.rate;
                runStart = scan.seconds;
            }
            runSeconds += frameSeconds;
            if (runSeconds > kMostDamagedRunSeconds)
                return RateChangeReason(scan.sampleRate, runRate, runStart);
            continue;
        }
        if (runRate != 0) {
            noteDamage(runStart);
            damagedSeconds += runSeconds;
            runRate = 0;
            runSeconds = 0;
        }
        (info.mode == MPG123_M_MONO ? scan.mono : scan.stereo) = true;
        scan.seconds += frameSeconds;
        frameBytes += quint64(info.framesize);
    }
    if (runRate != 0) {
        noteDamage(runStart);
        damagedSeconds += runSeconds;
    }
    const double secondsPerByte = frameBytes > 0 ? scan.seconds / double(frameBytes) : 0.0;
    scan.lostSeconds = damagedSeconds + double(unknownBytes) * secondsPerByte;
    return {};
}
