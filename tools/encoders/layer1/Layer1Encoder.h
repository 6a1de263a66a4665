#pragma once

// An MPEG audio Layer I encoder: MPEG-1 at 32, 44.1 and 48 kHz, the lower
// rates of MPEG-2 at 16, 22.05 and 24 kHz; stereo, joint stereo (intensity
// stereo from a bound chosen frame by frame), dual channel and mono; constant
// bitrate, with or without the CRC. Plain C++ without Qt.
//
// Streaming: 16-bit PCM goes in by blocks of any size, whole frames come out;
// the memory used is fixed at construction whatever the stream's length.
// flush() encodes what is left and enough silence after it that a decoder
// gives every input sample back (it delays the signal by kDecoderDelay
// samples), but no more frames than that.
#include "AnalysisFilterbank.h"
#include "FramePacker.h"
#include "MaskingModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace layer1 {

enum class Mode { Stereo, JointStereo, DualChannel, Mono };

struct Settings {
    int sampleRate = 44100;
    int inputChannels = 2; // 1 or 2; a stereo input in Mono is mixed down,
                           // a mono input in a two-channel mode is doubled
    Mode mode = Mode::Stereo;
    int bitrateKbps = 192; // total bitrate of the stream
    bool crc = false;      // protect header and bit allocation by a CRC
};

// Why a stream with these settings cannot be written (the rate is not a
// Layer I rate, the bitrate is not one of the rate's Layer I bitrates, or a
// frame of it cannot even hold the bit allocation of the mode); empty when it
// can. A refused bitrate's reason lists the bitrates that can be written.
std::string Refusal(const Settings &settings);

// The bitrates (kbit/s) Refusal() accepts at the rate in the mode, ascending.
std::vector<int> WritableBitrates(int sampleRate, Mode mode, bool crc = false);

class Layer1Encoder {
public:
    // The output of the analysis and synthesis filterbanks lags the input by
    // this many samples.
    static constexpr int kDecoderDelay = 481;

    // `settings` must pass Refusal().
    explicit Layer1Encoder(const Settings &settings);

    // Appends the frames completed by `frames` interleaved frames of `pcm`.
    void encode(const short *pcm, int frames, std::vector<unsigned char> &out);
    // Appends the last frames; the encoder takes no more input afterwards.
    void flush(std::vector<unsigned char> &out);

    std::int64_t framesWritten() const { return framesWritten_; }

private:
    using SubbandBlock = float[kSamplesPerSubband][kSubbands];

    // What the allocation and quantisation of one frame work from.
    struct FrameBands {
        std::array<ChannelBands, 2> bands{};
        std::array<std::array<int, kSubbands>, 2> scaleFactors{};
        // Joint stereo: the channels' mean, coded once, and each channel's
        // scale factors and noise when its subband is coded that way.
        std::array<int, kSubbands> meanScaleFactors{};
        std::array<std::array<int, kSubbands>, 2> intensityScaleFactors{};
        std::array<ChannelBands, 2> intensityBands{};
    };

    void encodeFrame(std::vector<unsigned char> &out);
    void analyseFrame();
    void describeBands(FrameBands &frame) const;
    void allocate(const FrameBands &frame, int frameBits, FrameHeader &header);
    void quantise(const FrameBands &frame);
    int nextFrameBytes(bool &padding);
    int channelsCoded() const { return settings_.mode == Mode::Mono ? 1 : 2; }

    Settings settings_;
    MaskingModel model_;
    std::array<AnalysisFilterbank, 2> filterbanks_;
    std::array<std::array<float, kFrameSamples>, 2> pending_{};
    int pendingFrames_ = 0;
    std::int64_t samplesIn_ = 0;
    std::int64_t framesWritten_ = 0;
    int slotsPerFrame_ = 0; // 4-byte slots of a frame without padding
    int slotRemainder_ = 0; // 12 * bitrate mod rate: what padding makes up
    int slotDeficit_ = 0;
    float subbands_[3][kSamplesPerSubband][kSubbands]{}; // left, right, their mean
    FrameContent content_{};
    std::array<unsigned char, 1024> frame_{};
};

} // namespace layer1
