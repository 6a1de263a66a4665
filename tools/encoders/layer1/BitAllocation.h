#pragma once

// Shares a frame's bits among the subbands: each step gives one more bit a
// sample (or the first two, with the scale factor) to the subband whose noise
// stands highest above its masking threshold, as long as the step fits, until
// no step fits or every subband has the finest quantiser. Subbands from
// `bound` up (intensity stereo) have one allocation for both channels.
#include "Layer1Tables.h"

#include <array>

namespace layer1 {

using Allocation = std::array<std::array<int, kSubbands>, 2>; // codes 0..14, [channel][subband]

struct BandState {
    float levelDb = 0.0f; // the subband's level (see MaskingModel::LevelsOf)
    float scaleFactorDb = 0.0f;
    float maskDb = 0.0f;
};
using ChannelBands = std::array<BandState, kSubbands>;

struct AllocationResult {
    Allocation allocation{};
    int bitsUsed = 0;
    float worstNoiseToMaskDb = 0.0f; // the highest noise-to-mask ratio left
};

// `channels` 1 or 2; `bound` 32 when no subband is coded in intensity stereo.
AllocationResult AllocateBits(const std::array<ChannelBands, 2> &bands, int channels, int bound,
                              int bitsAvailable);

} // namespace layer1
