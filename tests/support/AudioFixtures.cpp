/*
 * Writes WAV files for tests through libsndfile and decodes MPEG audio through libmpg123, so tests
 * can make inputs and inspect what an encoder produced. WriteWav fills a reused buffer block by
 * block with one sine per channel and hands it to sf_writef_float, which converts the floats to
 * the chosen sample format. WriteWavSeconds only rounds seconds to frames. DecodeMpeg reads the
 * whole stream, takes the format and frame details whenever libmpg123 announces a format, and
 * counts frames from decoded byte counts.
 */
#include "AudioFixtures.h"

#include <QFile>

#include <cmath>
#include <mpg123.h>
#include <numbers>
#include <sndfile.h>
#include <vector>

namespace fixtures {

namespace {

// 8-bit WAV data is unsigned PCM. The return after the switch covers a value outside the
// enumerators.
int SubFormat(WavSample sample)
{
    switch (sample) {
    case WavSample::Pcm8:
        return SF_FORMAT_PCM_U8;
    case WavSample::Pcm16:
        return SF_FORMAT_PCM_16;
    case WavSample::Pcm24:
        return SF_FORMAT_PCM_24;
    case WavSample::Float32:
        return SF_FORMAT_FLOAT;
    }
    return SF_FORMAT_PCM_16;
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool WriteWav(const QString &path, qint64 frames, const WavFormat &format, QString *error)
{
    SF_INFO info{};
    info.channels = format.channels;
    info.samplerate = format.sampleRate;
    info.format = SF_FORMAT_WAV | SubFormat(format.sample);
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) {
        SetError(error, QString::fromLocal8Bit(sf_strerror(nullptr)));
        return false;
    }
    // Frames are made 4096 at a time, so memory stays fixed whatever the length; a stereo block
    // holds 8192 floats.
    const qint64 block = 4096;
    std::vector<float> samples(size_t(block * format.channels));
    qint64 written = 0;
    bool ok = true;
    while (written < frames && ok) {
        const qint64 count = std::min(block, frames - written);
        for (qint64 i = 0; i < count; ++i) {
            // Time comes from the absolute frame index, so the tone runs on unbroken across
            // blocks. Channel c gets 440 + 220·c Hz at half of full scale.
            const double t = double(written + i) / format.sampleRate;
            for (int c = 0; c < format.channels; ++c)
                samples[size_t(i * format.channels + c)] =
                    float(0.5 * std::sin(2.0 * std::numbers::pi * (440.0 + 220.0 * c) * t));
        }
        // A short write ends the loop, and the error is read from the still-open file before it is
        // closed.
        ok = sf_writef_float(file, samples.data(), count) == count;
        written += count;
    }
    if (!ok)
        SetError(error, QString::fromLocal8Bit(sf_strerror(file)));
    sf_close(file);
    return ok;
}

bool WriteWavSeconds(const QString &path, double seconds, const WavFormat &format, QString *error)
{
    // For example, 1.5 s at 44100 Hz rounds to 66150 frames.
    return WriteWav(path, qint64(std::llround(seconds * format.sampleRate)), format, error);
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // True only when every byte was written; a short write returns false and leaves a partial
    // file.
    return file.write(bytes) == bytes.size();
}

DecodedAudio DecodeMpeg(const QString &path)
{
    DecodedAudio result;
    int err = MPG123_OK;
    mpg123_handle *handle = mpg123_new(nullptr, &err);
    if (!handle) {
        result.error = QString::fromLatin1(mpg123_plain_strerror(err));
        return result;
    }
    // MPG123_QUIET keeps libmpg123 from printing its own messages to stderr.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(handle, QFile::encodeName(path).constData()) != MPG123_OK) {
        result.error = QString::fromLatin1(mpg123_strerror(handle));
        mpg123_delete(handle);
        return result;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    std::vector<unsigned char> buffer(65536);
    bool formatKnown = false;
    for (;;) {
        size_t done = 0;
        err = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        // MPG123_NEW_FORMAT may arrive with no data; format, layer, bitrate and mode are taken
        // then, and taken again if another format is announced.
        if (err == MPG123_NEW_FORMAT) {
            mpg123_getformat(handle, &rate, &channels, &encoding);
            formatKnown = true;
            mpg123_frameinfo2 info{};
            if (mpg123_info2(handle, &info) == MPG123_OK) {
                result.layer = info.layer;
                result.bitrateKbps = info.bitrate;
                result.mode = int(info.mode);
            }
        }
        if (formatKnown && done > 0) {
            const int bytesPerSample = mpg123_encsize(encoding);
            // Bytes become frames by dividing by sample size times channels: 4608 bytes of 16-bit
            // stereo are 1152 frames.
            result.frames += qint64(done) / (bytesPerSample * channels);
        }
        if (err == MPG123_DONE)
            break;
        // Any other code is a decode error; the handle is closed and freed, and the result returns
        // with ok still false.
        if (err != MPG123_OK && err != MPG123_NEW_FORMAT) {
            result.error = QString::fromLatin1(mpg123_strerror(handle));
            mpg123_close(handle);
            mpg123_delete(handle);
            return result;
        }
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    result.channels = channels;
    result.sampleRate = rate;
    // Success means a format was seen at least once; a file with no MPEG frame reaches MPG123_DONE
    // without one.
    result.ok = formatKnown;
    if (!formatKnown)
        result.error = QStringLiteral("no MPEG audio frame found");
    return result;
}

} // namespace fixtures
