#pragma once

// MPEG audio files for tests, encoded for real: Layer III with LAME (with its
// Info tag, so decoders trim the encoder's delay and padding), Layer II with
// TwoLAME. The audio is a tone per channel.
#include <QByteArray>
#include <QList>
#include <QString>

namespace fixtures {

struct Mp3Format {
    int layer = 3; // 2 or 3
    int channels = 2;
    int sampleRate = 44100;
    int bitrateKbps = 128;
    bool infoTag = true; // Layer III: LAME's Info tag in the first frame
};

// Writes `seconds` of audio; false (and *error) when it cannot.
bool WriteMp3(const QString &path, double seconds, const Mp3Format &format = {}, QString *error = nullptr);

// The encoded bytes alone.
QByteArray EncodeMp3(double seconds, const Mp3Format &format = {}, QString *error = nullptr);

// Where each audio frame of MPEG audio bytes begins, as libmpg123 finds
// them (a LAME Info frame is no audio frame).
QList<qint64> FrameStarts(const QByteArray &mpeg);

// Damage as downloads and disks leave it, done to the audio frame `frame`
// of MPEG audio bytes (the bytes come back unchanged when it has no such frame).
enum class Damage {
    Zeros,           // 8 KiB of zeros written over the bytes from its start
    CutFrame,        // 200 bytes from its middle gone
    Garbage,         // 3000 bytes of text put before it
    WrongBitrate,    // its header tells another bitrate (so another length)
    WrongSampleRate, // its header tells another sample rate
};
QByteArray Damaged(const QByteArray &mpeg, Damage damage, int frame);

// Two MP3 files one after the other, as joined files are: two seconds at
// 44.1 kHz and two at 48 kHz (both stereo, 128 kbit/s); one second of mono
// (64 kbit/s) and one of stereo (128 kbit/s) at 44.1 kHz.
QByteArray JoinedRatesMp3();
QByteArray JoinedChannelsMp3();

// An MP3 file made of `copies` copies of the MP3 file `piece` one after the
// other: a long input made in no time.
bool WriteRepeatedMp3(const QString &path, const QString &piece, int copies);

} // namespace fixtures
