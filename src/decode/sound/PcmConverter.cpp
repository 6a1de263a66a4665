/*
 * Converts interleaved float input to device bytes, one piece of a stream at a time. convert maps
 * each output channel through channelSample, resamples by walking position_ across the piece, and
 * writes each value through appendSample. position_ and previous_ carry the walk into the next
 * piece, and reset clears both.
 */
#include "decode/sound/PcmConverter.h"

#include <algorithm>
#include <cmath>

PcmConverter::PcmConverter(int inChannels, int inRate, const QAudioFormat &out)
    : inChannels_(std::max(1, inChannels))
    , inRate_(std::max(1, inRate))
    , out_(out)
    , step_(double(inRate_) / double(std::max(1, out.sampleRate())))
    , previous_(size_t(inChannels_), 0.0f)
{}

void PcmConverter::reset()
{
    position_ = 0.0;
    std::fill(previous_.begin(), previous_.end(), 0.0f);
}

float PcmConverter::channelSample(const float *frame, int outChannel) const
{
    const int outChannels = out_.channelCount();
    if (inChannels_ == outChannels)
        return frame[outChannel];
    if (inChannels_ == 1)
        return frame[0];
    if (outChannels == 1) {
        float sum = 0.0f;
        for (int c = 0; c < inChannels_; ++c)
            sum += frame[c];
        return sum / float(inChannels_);
    }
    // With differing counts and neither side mono, channels are kept by index: 6 in and 2 out
    // takes the first two, while 2 in and 4 out leaves the last two silent.
    return outChannel < inChannels_ ? frame[outChannel] : 0.0f;
}

void PcmConverter::appendSample(float value, QByteArray &out) const
{
    value = std::clamp(value, -1.0f, 1.0f);
    switch (out_.sampleFormat()) {
    case QAudioFormat::UInt8:
        // Unsigned 8-bit centres on 128: -1 gives 1, 0 gives 128 and 1 gives 255.
        out.append(char(quint8(std::lround(value * 127.0f) + 128)));
        break;
    case QAudioFormat::Int32: {
        const qint32 sample = qint32(std::lround(double(value) * 2147483647.0));
        out.append(reinterpret_cast<const char *>(&sample), sizeof sample);
        break;
    }
    case QAudioFormat::Float: {
        out.append(reinterpret_cast<const char *>(&value), sizeof value);
        break;
    }
    case QAudioFormat::Int16:
    default: {
        const qint16 sample = qint16(std::lround(value * 32767.0f));
        out.append(reinterpret_cast<const char *>(&sample), sizeof sample);
        break;
    }
    }
}

void PcmConverter::convert(const float *in, qint64 frames, QByteArray &out)
{
    if (frames <= 0)
        return;
    const int outChannels = out_.channelCount();
    // At the same rate there is no interpolation, and position_ and previous_ stay as they are.
    if (inRate_ == out_.sampleRate()) {
        for (qint64 f = 0; f < frames; ++f)
            for (int c = 0; c < outChannels; ++c)
                appendSample(channelSample(in + f * inChannels_, c), out);
        return;
    }
    // Frame i of this piece is at i; the last frame of the piece before at -1.
    const auto frameAt = [&](qint64 i) { return i < 0 ? previous_.data() : in + i * inChannels_; };
    // Each output frame needs frames first and first+1. E.g. 4 frames at step 1.5 from 0 emit at 0
    // and 1.5; 3.0 stops the loop and leaves -1, so the next piece's first output blends previous_
    // with its frame 0.
    while (position_ < double(frames - 1)) {
        const qint64 first = qint64(std::floor(position_));
        const float weight = float(position_ - double(first));
        const float *a = frameAt(first);
        const float *b = frameAt(first + 1);
        for (int c = 0; c < outChannels; ++c) {
            const float x = channelSample(a, c);
            const float y = channelSample(b, c);
            appendSample(x + (y - x) * weight, out);
        }
        position_ += step_;
    }
    position_ -= double(frames);
    std::copy(in + (frames - 1) * inChannels_, in + frames * inChannels_, previous_.begin());
}
