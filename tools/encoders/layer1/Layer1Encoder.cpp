/*
 * PCM collects per channel in pending_ until a frame is full. encodeFrame then runs analyseFrame,
 * describeBands, nextFrameBytes, allocate, quantise and PackFrame in that order, each step reading
 * what the one before left in subbands_, the FrameBands or content_. WritableBitrates and Refusal
 * decide beforehand whether settings can be encoded.
 */
#include "Layer1Encoder.h"

#include "FramePacker.h"
#include "ListedNumbers.h"

#include <algorithm>
#include <cmath>

namespace layer1 {

namespace {

constexpr int kHeaderBits = 32;
constexpr int kCrcBits = 16;
// Indexes into subbands_, where joint stereo keeps the channels' mean as a third channel.
constexpr int kLeft = 0, kRight = 1, kMean = 2;
// The intensity bounds joint stereo can name (mode_extension 0..3).
constexpr int kIntensityBounds[] = {16, 12, 8, 4};

const char *ModeName(Mode mode)
{
    switch (mode) {
    case Mode::Stereo:
        return "stereo";
    case Mode::JointStereo:
        return "joint stereo";
    case Mode::DualChannel:
        return "dual channel";
    case Mode::Mono:
        return "mono";
    }
    return "?";
}

int ModeBits(Mode mode)
{
    switch (mode) {
    case Mode::Stereo:
        return 0;
    case Mode::JointStereo:
        return 1;
    case Mode::DualChannel:
        return 2;
    case Mode::Mono:
        return 3;
    }
    return 0;
}

// The fewest bits any frame of the mode spends before the first sample.
int FixedBits(Mode mode, bool crc)
{
    const int allocation = mode == Mode::Mono ? AllocationBits(1, kSubbands)
        : mode == Mode::JointStereo           ? AllocationBits(2, kIntensityBounds[3])
                                              : AllocationBits(2, kSubbands);
    return kHeaderBits + (crc ? kCrcBits : 0) + allocation;
}

// Bytes of a frame without padding: 12 * bitrate / rate slots of 4 bytes.
int SlotsPerFrame(int sampleRate, int bitrateKbps)
{
    // Example at 44100 Hz and 192 kbit/s: 2304000 / 44100 gives 52 slots, a 208-byte frame.
    return int(12LL * bitrateKbps * 1000 / sampleRate);
}

// The index of the smallest scale factor not below `peak`.
int ScaleFactorIndex(float peak)
{
    if (!(peak > 0.0f))
        return kScaleFactorCount - 1;
    // The logarithm gives a first index; the loop then moves toward index 0 while the scale factor
    // is still below the peak. A zero or NaN peak gets the last index.
    int index = std::clamp(int(std::floor(-3.0 * std::log2(peak / 2.0))), 0, kScaleFactorCount - 1);
    while (index > 0 && ScaleFactor(index) < peak)
        --index;
    return index;
}

float PeakOf(const float (*samples)[kSubbands], int band)
{
    float peak = 0.0f;
    for (int s = 0; s < kSamplesPerSubband; ++s)
        peak = std::max(peak, std::fabs(samples[s][band]));
    return peak;
}

float Decibels(double amplitude)
{
    return amplitude > 1e-10 ? float(20.0 * std::log10(amplitude)) : -200.0f;
}

// The code of `fraction` (-1..1) on the quantiser of allocation `code`: the
// midtread quantiser with 2^(code+1) - 1 steps, offset to be non-negative.
std::uint16_t Quantise(float fraction, int code)
{
    const int bits = code + 1;
    const int half = (1 << (bits - 1)) - 1;
    // Example: code 1 gives 2 bits, half 1 and a factor of 1.5. Fraction 0.5 rounds 0.75 to 1 and
    // returns 2; fraction -1 rounds -1.5 to -2, is clamped to -1 and returns 0.
    const float scaled = fraction * float((1 << bits) - 1) * 0.5f;
    const int step = std::clamp(int(std::lround(scaled)), -half, half);
    return std::uint16_t(step + half);
}

} // namespace

std::vector<int> WritableBitrates(int sampleRate, Mode mode, bool crc)
{
    std::vector<int> writable;
    if (SampleRateIndex(sampleRate) < 0)
        return writable;
    for (int bitrate : BitratesFor(sampleRate))
        if (SlotsPerFrame(sampleRate, bitrate) * 32 >= FixedBits(mode, crc))
            writable.push_back(bitrate);
    return writable;
}

std::string Refusal(const Settings &settings)
{
    const std::string rate = std::to_string(settings.sampleRate) + " Hz";
    if (SampleRateIndex(settings.sampleRate) < 0)
        return "Layer I cannot be written at " + rate
            + "; only at 16000, 22050, 24000, 32000, 44100 and 48000 Hz";
    if (settings.inputChannels < 1 || settings.inputChannels > 2)
        return "Layer I takes one or two channels, not " + std::to_string(settings.inputChannels);
    const std::vector<int> writable = WritableBitrates(settings.sampleRate, settings.mode, settings.crc);
    if (std::find(writable.begin(), writable.end(), settings.bitrateKbps) != writable.end())
        return {};
    std::string reason = std::to_string(settings.bitrateKbps) + " kbit/s in " + ModeName(settings.mode)
        + " cannot be written at " + rate + " in Layer I";
    if (BitrateIndex(settings.sampleRate, settings.bitrateKbps) > 0)
        reason += " (a frame cannot hold the bit allocation)";
    return reason + "; the bitrates allowed at " + rate + " in " + ModeName(settings.mode) + " are "
        + ListedNumbers(writable) + " kbit/s";
}

Layer1Encoder::Layer1Encoder(const Settings &settings)
    : settings_(settings)
    , model_(settings.sampleRate)
{
    slotsPerFrame_ = SlotsPerFrame(settings.sampleRate, settings.bitrateKbps);
    // At 44100 Hz and 192 kbit/s the remainder is 10800; at 48000 Hz it is 0, and no frame is ever
    // padded.
    slotRemainder_ = int(12LL * settings.bitrateKbps * 1000 % settings.sampleRate);
}

void Layer1Encoder::encode(const short *pcm, int frames, std::vector<unsigned char> &out)
{
    const int inputs = settings_.inputChannels;
    // A stereo input in Mono is averaged into channel 0; a mono input copies its sample into both
    // channels.
    const bool mixDown = settings_.mode == Mode::Mono && inputs == 2;
    constexpr float kScale = 1.0f / 32768.0f;
    for (int i = 0; i < frames; ++i) {
        const short *frame = pcm + size_t(i) * size_t(inputs);
        const float left = frame[0] * kScale;
        const float right = inputs == 2 ? frame[1] * kScale : left;
        pending_[0][pendingFrames_] = mixDown ? 0.5f * (left + right) : left;
        pending_[1][pendingFrames_] = right;
        // analyseFrame resets pendingFrames_, so one block may complete any number of frames.
        if (++pendingFrames_ == kFrameSamples)
            encodeFrame(out);
    }
    samplesIn_ += frames;
}

void Layer1Encoder::flush(std::vector<unsigned char> &out)
{
    // Frames until the last input sample has come through the filterbanks.
    const std::int64_t needed = (samplesIn_ + kDecoderDelay + kFrameSamples - 1) / kFrameSamples;
    while (framesWritten_ < needed) {
        for (auto &channel : pending_)
            std::fill(channel.begin() + pendingFrames_, channel.end(), 0.0f);
        pendingFrames_ = kFrameSamples;
        encodeFrame(out);
    }
}

int Layer1Encoder::nextFrameBytes(bool &padding)
{
    // One slot more whenever the slots written fall a whole slot behind the
    // bitrate (at 44.1 and 22.05 kHz).
    slotDeficit_ += slotRemainder_;
    // Trace at 44100 Hz and 192 kbit/s: the deficit goes 10800, 21600, 32400, 43200, then 54000 on
    // the fifth frame, which is padded to 212 bytes and leaves 9900.
    padding = slotDeficit_ >= settings_.sampleRate;
    if (padding)
        slotDeficit_ -= settings_.sampleRate;
    return 4 * (slotsPerFrame_ + (padding ? 1 : 0));
}

void Layer1Encoder::analyseFrame()
{
    const int channels = channelsCoded();
    for (int channel = 0; channel < channels; ++channel)
        for (int s = 0; s < kSamplesPerSubband; ++s)
            filterbanks_[channel].analyse(&pending_[channel][size_t(s) * kSubbands], subbands_[channel][s]);
    pendingFrames_ = 0;
    if (settings_.mode == Mode::JointStereo)
        for (int s = 0; s < kSamplesPerSubband; ++s)
            for (int band = 0; band < kSubbands; ++band)
                subbands_[kMean][s][band] = 0.5f * (subbands_[kLeft][s][band] + subbands_[kRight][s][band]);
}

void Layer1Encoder::describeBands(FrameBands &frame) const
{
    for (int channel = 0; channel < channelsCoded(); ++channel) {
        const SubbandLevels levels = MaskingModel::LevelsOf(subbands_[channel]);
        const SubbandLevels mask = model_.thresholds(levels);
        for (int band = 0; band < kSubbands; ++band) {
            frame.scaleFactors[channel][band] = ScaleFactorIndex(PeakOf(subbands_[channel], band));
            frame.bands[channel][band] = {
                levels[band], Decibels(ScaleFactor(frame.scaleFactors[channel][band])), mask[band]};
        }
    }
    if (settings_.mode != Mode::JointStereo)
        return;
    // Intensity stereo codes the channels' mean once; each channel scales
    // it to its own power with a scale factor of its own.
    const SubbandLevels meanLevels = MaskingModel::LevelsOf(subbands_[kMean]);
    const double dbPerIndex = 20.0 * std::log10(std::cbrt(2.0));
    for (int band = 0; band < kSubbands; ++band) {
        frame.meanScaleFactors[band] = ScaleFactorIndex(PeakOf(subbands_[kMean], band));
        for (int channel = 0; channel < 2; ++channel) {
            // Example: a channel 6 dB above the mean, whose scale factor is at -10 dB, aims at -4
            // dB; (6.02 + 4) / 2.007 rounds to index 5.
            const float gainDb = frame.bands[channel][band].levelDb - meanLevels[band];
            const float targetDb = Decibels(ScaleFactor(frame.meanScaleFactors[band])) + gainDb;
            const int index = int(std::lround((Decibels(2.0) - targetDb) / dbPerIndex));
            // A mean at or below -199 dB gives no gain to measure, so the channel keeps its own
            // scale factor.
            frame.intensityScaleFactors[channel][band] = meanLevels[band] <= -199.0f
                ? frame.scaleFactors[channel][band]
                : std::clamp(index, 0, kScaleFactorCount - 1);
            // The intensity state keeps the channel's level and mask but measures noise from the
            // intensity scale factor.
            frame.intensityBands[channel][band] = frame.bands[channel][band];
            frame.intensityBands[channel][band].scaleFactorDb =
                Decibels(ScaleFactor(frame.intensityScaleFactors[channel][band]));
        }
    }
}

void Layer1Encoder::allocate(const FrameBands &frame, int frameBits, FrameHeader &header)
{
    FrameContent &content = content_;
    content.channels = channelsCoded();
    content.bound = kSubbands;
    if (settings_.mode != Mode::JointStereo) {
        // Outside joint stereo the bound stays 32, and a full allocation comes off the bits after
        // the header and CRC.
        content.allocation = AllocateBits(frame.bands, content.channels, kSubbands,
                                          frameBits - AllocationBits(content.channels, kSubbands))
                                 .allocation;
        return;
    }
    // The bound whose allocation leaves the least audible noise; on a tie
    // the higher one, which keeps more subbands apart.
    AllocationResult best;
    bool found = false;
    for (int bound : kIntensityBounds) {
        std::array<ChannelBands, 2> mixed = frame.bands;
        for (int channel = 0; channel < 2; ++channel)
            for (int band = bound; band < kSubbands; ++band)
                mixed[channel][band] = frame.intensityBands[channel][band];
        const AllocationResult result = AllocateBits(mixed, 2, bound, frameBits - AllocationBits(2, bound));
        // Only a strictly lower worst ratio replaces the best, so a tie keeps the earlier, higher
        // bound.
        if (!found || result.worstNoiseToMaskDb < best.worstNoiseToMaskDb) {
            best = result;
            content.bound = bound;
            found = true;
        }
    }
    content.allocation = best.allocation;
    // Bound 16 gives extension 3 and bound 4 gives 0; other modes keep the header's default 0.
    header.modeExtension = content.bound / 4 - 1;
}

void Layer1Encoder::quantise(const FrameBands &frame)
{
    FrameContent &content = content_;
    for (int channel = 0; channel < content.channels; ++channel) {
        for (int band = 0; band < kSubbands; ++band) {
            const bool shared = band >= content.bound;
            const int code = content.allocation[shared ? 0 : channel][band];
            // Scale factors are set even for code 0; PackFrame writes only those of subbands with
            // bits.
            content.scaleFactors[channel][band] =
                shared ? frame.intensityScaleFactors[channel][band] : frame.scaleFactors[channel][band];
            // Above the bound PackFrame writes only channel 0's codes, and those are taken from
            // the mean.
            if (code == 0 || (shared && channel == 1))
                continue;
            const int source = shared ? kMean : channel;
            const int scale = shared ? frame.meanScaleFactors[band] : frame.scaleFactors[channel][band];
            // Dividing by a scale factor not below the peak keeps the fraction within -1..1;
            // Quantise clamps anything beyond.
            const float inverse = float(1.0 / ScaleFactor(scale));
            for (int s = 0; s < kSamplesPerSubband; ++s)
                content.codes[channel][s][band] = Quantise(subbands_[source][s][band] * inverse, code);
        }
    }
}

void Layer1Encoder::encodeFrame(std::vector<unsigned char> &out)
{
    analyseFrame();
    FrameBands frame;
    describeBands(frame);

    bool padding = false;
    const int frameBytes = nextFrameBytes(padding);
    FrameHeader header;
    header.mpeg1 = IsMpeg1Rate(settings_.sampleRate);
    header.crc = settings_.crc;
    header.bitrateIndex = BitrateIndex(settings_.sampleRate, settings_.bitrateKbps);
    header.sampleRateIndex = SampleRateIndex(settings_.sampleRate);
    header.padding = padding;
    header.modeBits = ModeBits(settings_.mode);

    // allocate() fills header.modeExtension before PackFrame reads it; the budget leaves out the
    // header and CRC, which every frame carries.
    allocate(frame, 8 * frameBytes - kHeaderBits - (settings_.crc ? kCrcBits : 0), header);
    quantise(frame);
    PackFrame(header, content_, frame_.data(), frameBytes);
    out.insert(out.end(), frame_.begin(), frame_.begin() + frameBytes);
    ++framesWritten_;
}

} // namespace layer1
