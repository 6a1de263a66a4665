#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <vector>

// Turns interleaved float frames of one layout (channels, rate) into the bytes
// of a sound device's format: channels mapped (mono spread over every output
// channel, several folded into mono, extra ones dropped, missing ones silent),
// the rate changed by linear interpolation, and the samples written as the
// device's sample format in the machine's byte order (clipped). It keeps what
// it needs between calls, so a stream can be converted piece by piece.
class PcmConverter {
public:
    PcmConverter(int inChannels, int inRate, const QAudioFormat &out);

    // Appends the converted bytes of `frames` frames to `out`.
    void convert(const float *in, qint64 frames, QByteArray &out);
    // Forgets the pieces seen so far (after a rewind).
    void reset();

private:
    float channelSample(const float *frame, int outChannel) const;
    void appendSample(float value, QByteArray &out) const;

    int inChannels_;
    int inRate_;
    QAudioFormat out_;
    double step_;                 // input frames per output frame
    double position_ = 0.0;       // of the next output frame; -1 is previous_
    std::vector<float> previous_; // the last input frame of the piece before
};
