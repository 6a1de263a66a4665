#pragma once

// Small audio fixtures for tests: WAV files of a chosen format written with
// libsndfile, and MPEG audio files decoded with libmpg123 to check what an
// encoder produced.
#include <QString>
#include <QtGlobal>

namespace fixtures {

enum class WavSample { Pcm8, Pcm16, Pcm24, Float32 };

struct WavFormat {
    int channels = 2;
    int sampleRate = 44100;
    WavSample sample = WavSample::Pcm16;
};

// Writes a WAV file holding `frames` frames of a 440/660 Hz tone (one tone
// per channel) in the given format. Returns false (and fills *error when
// given) when the file cannot be written.
bool WriteWav(const QString &path, qint64 frames, const WavFormat &format = {}, QString *error = nullptr);

// The same with a length in seconds.
bool WriteWavSeconds(const QString &path, double seconds, const WavFormat &format = {},
                     QString *error = nullptr);

// Writes raw bytes to a file (for files that only pretend to be WAV files).
bool WriteBytes(const QString &path, const QByteArray &bytes);

// What libmpg123 finds in an MPEG audio file after decoding it whole.
struct DecodedAudio {
    bool ok = false;
    QString error;    // libmpg123's reason when !ok
    int channels = 0; // of the decoded output
    long sampleRate = 0;
    qint64 frames = 0;   // decoded samples per channel
    int layer = 0;       // 1, 2 or 3, from the first frame
    int bitrateKbps = 0; // of the first frame
    int mode = -1;       // the first frame's mode (mpg123_mode: 0 stereo, 1 joint, 2 dual, 3 mono)
    double seconds() const { return sampleRate ? double(frames) / double(sampleRate) : 0.0; }
};

DecodedAudio DecodeMpeg(const QString &path);

} // namespace fixtures
