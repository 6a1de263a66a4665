#pragma once

// The 32-band polyphase analysis filterbank of MPEG audio: every 32 input
// samples give one sample in each of the 32 subbands. It keeps the last 512
// input samples, so a stream's first subband samples see silence before it.
#include "Layer1Tables.h"

#include <array>

namespace layer1 {

class AnalysisFilterbank {
public:
    AnalysisFilterbank();

    // `input`: 32 new samples, oldest first, full scale at +-1.
    // `subbands`: the 32 subband samples, lowest band first.
    void analyse(const float *input, float *subbands);

private:
    std::array<float, kWindowLength> history_{}; // newest sample first
    // The 64 windowed sums folded to 32 by the cosine's symmetries, and the
    // 32 x 32 cosine matrix that turns them into subband samples.
    std::array<std::array<float, kSubbands>, kSubbands> matrix_{};
};

} // namespace layer1
