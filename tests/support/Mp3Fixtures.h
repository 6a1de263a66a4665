#pragma once

// MPEG audio files for tests, encoded for real: Layer III with LAME (with its
// Info tag, so decoders trim the encoder's delay and padding), Layer II with
// TwoLAME. The audio is a tone per channel.
#include <QByteArray>
#include <QString>

namespace fixtures {

struct Mp3Format {
    int layer = 3;              // 2 or 3
    int channels = 2;
    int sampleRate = 44100;
    int bitrateKbps = 128;
    bool infoTag = true;        // Layer III: LAME's Info tag in the first frame
};

// Writes `seconds` of audio; false (and *error) when it cannot.
bool WriteMp3(const QString &path, double seconds, const Mp3Format &format = {}, QString *error = nullptr);

// The encoded bytes alone.
QByteArray EncodeMp3(double seconds, const Mp3Format &format = {}, QString *error = nullptr);

// An MP3 file made of `copies` copies of the MP3 file `piece` one after the
// other: a long input made in no time.
bool WriteRepeatedMp3(const QString &path, const QString &piece, int copies);

} // namespace fixtures
