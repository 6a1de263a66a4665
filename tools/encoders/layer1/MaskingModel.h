#pragma once

// A small psychoacoustic model working on the subband samples themselves:
// the masking threshold of each subband is the highest of the threshold in
// quiet over the band's frequencies, what the louder subbands around it mask
// (their level lowered by a fixed offset and a slope per band of distance),
// and a floor a fixed distance below the frame's loudest subband. The bit
// allocation then spends the frame's bits where the noise stands highest
// above this threshold.
#include "Layer1Tables.h"

#include <array>

namespace layer1 {

using SubbandLevels = std::array<float, kSubbands>; // dB relative to a full-scale sine

class MaskingModel {
public:
    explicit MaskingModel(int sampleRate);

    // The level of each subband over one frame: its mean power as the peak
    // level of a sine of that power. `samples` holds 12 rows of 32 subbands.
    static SubbandLevels LevelsOf(const float (*samples)[kSubbands]);

    // The masking threshold of each subband for these levels.
    SubbandLevels thresholds(const SubbandLevels &levels) const;

    const SubbandLevels &quietThresholds() const { return quiet_; }

private:
    SubbandLevels quiet_{};
};

} // namespace layer1
