/*
 * Shares a frame's bits greedily. The noise-to-mask ratio of every coded unit is kept in nmr. Each
 * pass gives one more quantiser step to the unit with the highest ratio whose step still fits the
 * bits left, then recomputes only that unit's ratio. An intensity subband is one unit, stored
 * under channel 0.
 */
#include "BitAllocation.h"

#include <algorithm>

namespace layer1 {

namespace {

constexpr int kScaleFactorBits = 6;

float NoiseToMask(const BandState &band, int code)
{
    // With code 0 nothing of the subband is sent, so its whole level counts as noise; otherwise
    // the noise lies the quantiser's SNR below the scale factor.
    const float noise = code == 0 ? band.levelDb : band.scaleFactorDb - kQuantiserSnrDb[code];
    return noise - band.maskDb;
}

// The bits one more step costs: the first step brings two bits a sample and
// the scale factors, every further step one bit a sample.
int StepCost(int code, int scaleFactors)
{
    // Example: a first step costs 24 + 6 = 30 bits, or 36 in an intensity subband that carries two
    // scale factors; each later step costs 12.
    return code == 0 ? 2 * kSamplesPerSubband + kScaleFactorBits * scaleFactors : kSamplesPerSubband;
}

} // namespace

AllocationResult AllocateBits(const std::array<ChannelBands, 2> &bands, int channels, int bound,
                              int bitsAvailable)
{
    AllocationResult result;
    Allocation &allocation = result.allocation;
    const bool intensity = channels == 2 && bound < kSubbands;

    // The noise-to-mask ratio of each coded unit (a channel's subband, or an
    // intensity subband as one unit, whose worse channel counts).
    std::array<std::array<float, kSubbands>, 2> nmr{};
    auto refresh = [&](int channel, int band) {
        if (band >= bound && intensity) {
            const int code = allocation[0][band];
            // Both channels use channel 0's code here, so the unit counts only as well as its
            // worse channel.
            nmr[0][band] = std::max(NoiseToMask(bands[0][band], code), NoiseToMask(bands[1][band], code));
        } else {
            nmr[channel][band] = NoiseToMask(bands[channel][band], allocation[channel][band]);
        }
    };
    for (int channel = 0; channel < channels; ++channel)
        for (int band = 0; band < kSubbands; ++band)
            refresh(channel, band);

    int left = bitsAvailable;
    for (;;) {
        int bestChannel = -1, bestBand = -1;
        float best = -1e30f;
        for (int channel = 0; channel < channels; ++channel) {
            // In intensity stereo channel 1's subbands from the bound up are no units of their
            // own, so only its lower subbands are scanned.
            const int bands = intensity && channel == 1 ? bound : kSubbands;
            for (int band = 0; band < bands; ++band) {
                const int code = allocation[channel][band];
                const int scaleFactors = intensity && band >= bound ? 2 : 1;
                // The strict > keeps the first of equal ratios, so ties go to channel 0 and the
                // lower subband; a budget of zero or less leaves every code 0.
                if (code < kMaxAllocation && nmr[channel][band] > best
                    && StepCost(code, scaleFactors) <= left) {
                    best = nmr[channel][band];
                    bestChannel = channel;
                    bestBand = band;
                }
            }
        }
        if (bestChannel < 0)
            break;
        const bool shared = intensity && bestBand >= bound;
        left -= StepCost(allocation[bestChannel][bestBand], shared ? 2 : 1);
        ++allocation[bestChannel][bestBand];
        if (shared)
            allocation[1][bestBand] = allocation[0][bestBand];
        refresh(bestChannel, bestBand);
    }

    result.bitsUsed = bitsAvailable - left;
    result.worstNoiseToMaskDb = -1e30f;
    for (int channel = 0; channel < channels; ++channel) {
        const int bands = intensity && channel == 1 ? bound : kSubbands;
        for (int band = 0; band < bands; ++band)
            result.worstNoiseToMaskDb = std::max(result.worstNoiseToMaskDb, nmr[channel][band]);
    }
    return result;
}

} // namespace layer1
