/*
 * Encodes a generated tone in memory and shapes the resulting bytes for decoder tests. EncodeMp3
 * renders interleaved 16-bit PCM with Tone and hands it to libmp3lame for Layer III or to
 * libtwolame for Layer II; WriteMp3 and the joined fixtures build on it. FrameStarts finds where
 * audio frames begin with libmpg123, and Damaged uses those offsets to corrupt one chosen frame.
 */
#include "Mp3Fixtures.h"

#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <lame/lame.h>
#include <mpg123.h>
#include <numbers>
#include <twolame.h>
#include <vector>

namespace fixtures {

namespace {

// Channel c carries a sine of 440 + 220·c Hz at amplitude 12000, interleaved frame by frame. One
// second of stereo at 44100 Hz gives 88200 samples.
std::vector<short> Tone(qint64 frames, int channels, int rate)
{
    std::vector<short> pcm(size_t(frames * channels));
    for (qint64 i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[size_t(i * channels + c)] =
                short(12000.0 * std::sin(2.0 * std::numbers::pi * (440.0 + 220.0 * c) * double(i) / rate));
    return pcm;
}

QByteArray EncodeLayer3(const std::vector<short> &pcm, qint64 frames, const Mp3Format &format, QString *error)
{
    lame_global_flags *lame = lame_init();
    lame_set_in_samplerate(lame, format.sampleRate);
    lame_set_out_samplerate(lame, format.sampleRate);
    lame_set_num_channels(lame, format.channels);
    lame_set_mode(lame, format.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, format.bitrateKbps);
    lame_set_write_id3tag_automatic(lame, 0);
    lame_set_bWriteVbrTag(lame, format.infoTag ? 1 : 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        if (error)
            *error = QStringLiteral("LAME refuses the format");
        return {};
    }
    QByteArray out;
    std::vector<unsigned char> buffer(size_t(1.25 * 8192 + 7200));
    // Each call encodes up to 4096 frames, and its output is appended. For 2 s at 44100 Hz that is
    // 21 full blocks and a last one of 2184 frames.
    const qint64 block = 8192 / 2;
    for (qint64 done = 0; done < frames; done += block) {
        const int count = int(std::min(block, frames - done));
        const short *at = pcm.data() + done * format.channels;
        // Mono passes the samples as the left channel alone. The interleaved call takes a
        // non-const pointer, hence the cast.
        const int n = format.channels == 1
            ? lame_encode_buffer(lame, at, nullptr, count, buffer.data(), int(buffer.size()))
            : lame_encode_buffer_interleaved(lame, const_cast<short *>(at), count, buffer.data(),
                                             int(buffer.size()));
        out.append(reinterpret_cast<const char *>(buffer.data()), n);
    }
    const int n = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    out.append(reinterpret_cast<const char *>(buffer.data()), n);
    if (format.infoTag) {
        // The Info frame, complete now, replaces its placeholder at the start.
        const size_t size = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
        // The tag frame is copied only when it fits inside the output.
        if (size > 0 && size <= size_t(out.size()))
            std::copy_n(buffer.data(), size, reinterpret_cast<unsigned char *>(out.data()));
    }
    lame_close(lame);
    return out;
}

QByteArray EncodeLayer2(const std::vector<short> &pcm, qint64 frames, const Mp3Format &format, QString *error)
{
    twolame_options *options = twolame_init();
    twolame_set_num_channels(options, format.channels);
    twolame_set_in_samplerate(options, format.sampleRate);
    twolame_set_out_samplerate(options, format.sampleRate);
    twolame_set_mode(options, format.channels == 1 ? TWOLAME_MONO : TWOLAME_STEREO);
    twolame_set_bitrate(options, format.bitrateKbps);
    if (twolame_init_params(options) != 0) {
        twolame_close(&options);
        if (error)
            *error = QStringLiteral("TwoLAME refuses the format");
        return {};
    }
    QByteArray out;
    std::vector<unsigned char> buffer(65536);
    const qint64 block = 4608;
    for (qint64 done = 0; done < frames; done += block) {
        const int count = int(std::min(block, frames - done));
        // Each block of 4608 frames is copied out of the tone. A 1 s stereo input at 44100 Hz is 9
        // full blocks and one of 2628 frames.
        std::vector<short> part(pcm.begin() + done * format.channels,
                                pcm.begin() + (done + count) * format.channels);
        const int n =
            twolame_encode_buffer_interleaved(options, part.data(), count, buffer.data(), int(buffer.size()));
        out.append(reinterpret_cast<const char *>(buffer.data()), n);
    }
    const int n = twolame_encode_flush(options, buffer.data(), int(buffer.size()));
    out.append(reinterpret_cast<const char *>(buffer.data()), n);
    twolame_close(&options);
    return out;
}

} // namespace

QByteArray EncodeMp3(double seconds, const Mp3Format &format, QString *error)
{
    // Seconds are rounded to whole frames, so 1.5 s at 44100 Hz gives 66150. Any layer other than
    // 2 takes the Layer III path.
    const qint64 frames = qint64(std::llround(seconds * format.sampleRate));
    const std::vector<short> pcm = Tone(frames, format.channels, format.sampleRate);
    return format.layer == 2 ? EncodeLayer2(pcm, frames, format, error)
                             : EncodeLayer3(pcm, frames, format, error);
}

bool WriteMp3(const QString &path, double seconds, const Mp3Format &format, QString *error)
{
    const QByteArray bytes = EncodeMp3(seconds, format, error);
    // Empty output counts as failure. When an encoder refused the format, it has already filled
    // *error.
    if (bytes.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QList<qint64> FrameStarts(const QByteArray &mpeg)
{
    QList<qint64> starts;
    QTemporaryFile file;
    // libmpg123 opens by file name, so the bytes go to a temporary file first. Any failure yields
    // an empty list.
    if (!file.open() || file.write(mpeg) != mpeg.size() || !file.flush())
        return starts;
    mpg123_init();
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return starts;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(handle, QFile::encodeName(file.fileName()).constData()) == MPG123_OK) {
        for (;;) {
            // The loop stops at the first result other than OK or a new format, which includes the
            // end of the stream. mpg123_framepos gives the byte offset of the frame just parsed.
            const int result = mpg123_framebyframe_next(handle);
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
            starts << qint64(mpg123_framepos(handle));
        }
    }
    mpg123_delete(handle);
    return starts;
}

QByteArray Damaged(const QByteArray &mpeg, Damage damage, int frame)
{
    const QList<qint64> starts = FrameStarts(mpeg);
    // A frame's length is the distance to the next start, so the last frame found cannot be
    // damaged. With three starts, only frames 0 and 1 qualify.
    if (frame < 0 || frame + 1 >= starts.size())
        return mpeg;
    const qint64 at = starts[frame];
    const qint64 length = starts[frame + 1] - at;
    QByteArray bytes = mpeg;
    switch (damage) {
    case Damage::Zeros:
        bytes.replace(at, 8192, QByteArray(8192, '\0'));
        break;
    case Damage::CutFrame:
        // Removes 200 bytes centred on the frame's middle. For example, a 418-byte frame at offset
        // 1000 loses bytes 1109 to 1308.
        bytes.remove(at + length / 2 - 100, 200);
        break;
    case Damage::Garbage:
        // The 18-character phrase repeated 200 times is 3600 bytes, which is cut to 3000.
        bytes.insert(at, QByteArray("this is no sound; ").repeated(200).left(3000));
        break;
    case Damage::WrongBitrate:
        // Bitrate index 5 in place of what the frame has (LAME's 128 kbit/s is 9).
        bytes[at + 2] = char((quint8(bytes[at + 2]) & 0x0F) | 0x50);
        break;
    case Damage::WrongSampleRate:
        // Sample rate index 1 (48 kHz for MPEG-1) in place of 0 (44.1 kHz).
        bytes[at + 2] = char((quint8(bytes[at + 2]) & 0xF3) | 0x04);
        break;
    }
    return bytes;
}

QByteArray JoinedRatesMp3()
{
    Mp3Format second;
    second.sampleRate = 48000;
    // Both halves keep their own Info frame, so the join has one at its start and one in the
    // middle of the stream.
    return EncodeMp3(2.0) + EncodeMp3(2.0, second);
}

QByteArray JoinedChannelsMp3()
{
    Mp3Format first;
    first.channels = 1;
    first.bitrateKbps = 64;
    return EncodeMp3(1.0, first) + EncodeMp3(1.0);
}

// Zero copies leave an empty file. A short write returns false and leaves a partial file behind.
bool WriteRepeatedMp3(const QString &path, const QString &piece, int copies)
{
    QFile in(piece);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    for (int i = 0; i < copies; ++i) {
        if (out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace fixtures
