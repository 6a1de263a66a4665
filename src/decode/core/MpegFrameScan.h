#pragma once

#include <QString>
#include <QtGlobal>

// What the frame headers of a whole MPEG audio file tell before it is decoded,
// read by libmpg123's own parser (no frame is decoded, so a look costs little
// beside the decode): the format the file is decoded in, the data between
// frames that cannot be decoded, and where the last frame ends.
//
// Damage is what libmpg123 has to skip to find the next frame: bytes between
// one frame's end and the next frame (tags of joined files excepted: ID3v2,
// ID3v1, APE), and short runs of frames whose header names another sample
// rate (a damaged header) before the rate comes back or the file ends. Skipped
// bytes count as the sound the file's frames carry in as many bytes on
// average. Data before the first frame and after the last one is no damage.
struct FrameScan {
    long sampleRate = 0;    // of the first frame; the whole file has it
    bool mono = false;      // frames of one channel at that rate
    bool stereo = false;    // frames of two channels at that rate
    double seconds = 0;     // sound in the frames at that rate
    bool damaged = false;   // something between the first and the last frame cannot be decoded
    double lostSeconds = 0; // how much sound that is, all damage together
    double damageAt = 0;    // where the first damage lies, in seconds of sound
    quint64 audioEnd = 0;   // input offset just past the last frame

    bool mixedChannels() const { return mono && stereo; }
};

// Reads the frame headers of the file open on `fd`, from its current offset
// to its end (the offset is left anywhere). Empty on success, else why the
// file cannot be decoded as one sound: it holds no frame, the system failed
// to read it, or its sample rate changes.
QString ScanMpegFrames(int fd, FrameScan &scan);

// The reason for a sample rate that changes at `seconds` into the sound.
QString RateChangeReason(long from, long to, double seconds);

// The text for when no MPEG audio frame can be found.
QString NoAudioReason();
