#include "MaskingModel.h"

#include <algorithm>
#include <cmath>

namespace layer1 {

namespace {

// How far below a subband's level the noise it masks in itself lies, and how
// much less it masks in each subband further away. The offsets are cautious
// (a tone masks noise well under 30 dB below it), so that the noise stays
// low overall and not only where it is masked.
constexpr float kOwnOffsetDb = 30.0f;
constexpr float kSlopeDbPerBand = 10.0f;
// Noise further below the loudest subband than this counts as masked too.
constexpr float kFloorBelowLoudestDb = 30.0f;
// A full-scale sine is taken to play at 96 dB SPL (16-bit range).
constexpr float kFullScaleSplDb = 96.0f;
constexpr float kSilenceDb = -200.0f;

// The threshold in quiet (Terhardt's approximation), dB SPL at f kHz.
double QuietThresholdSpl(double kHz)
{
    return 3.64 * std::pow(kHz, -0.8) - 6.5 * std::exp(-0.6 * (kHz - 3.3) * (kHz - 3.3))
        + 1e-3 * std::pow(kHz, 4.0);
}

} // namespace

MaskingModel::MaskingModel(int sampleRate)
{
    const double bandKHz = sampleRate / 2000.0 / kSubbands;
    for (int band = 0; band < kSubbands; ++band) {
        // The lowest point of the curve inside the band; the lowest band
        // starts at 20 Hz, where hearing starts.
        double lowest = 1e9;
        for (int step = 0; step <= 8; ++step) {
            const double kHz = std::max(0.02, bandKHz * (band + step / 8.0));
            lowest = std::min(lowest, QuietThresholdSpl(kHz));
        }
        quiet_[band] = float(lowest) - kFullScaleSplDb;
    }
}

SubbandLevels MaskingModel::LevelsOf(const float (*samples)[kSubbands])
{
    SubbandLevels levels;
    for (int band = 0; band < kSubbands; ++band) {
        float power = 0.0f;
        for (int s = 0; s < kSamplesPerSubband; ++s)
            power += samples[s][band] * samples[s][band];
        // A sine of amplitude a has a mean power of a*a/2.
        const float peakPower = 2.0f * power / kSamplesPerSubband;
        levels[band] = peakPower > 1e-20f ? 10.0f * std::log10(peakPower) : kSilenceDb;
    }
    return levels;
}

SubbandLevels MaskingModel::thresholds(const SubbandLevels &levels) const
{
    const float loudest = *std::max_element(levels.begin(), levels.end());
    SubbandLevels mask;
    for (int band = 0; band < kSubbands; ++band) {
        float threshold = std::max(quiet_[band], loudest - kFloorBelowLoudestDb);
        for (int other = 0; other < kSubbands; ++other) {
            const float masked =
                levels[other] - kOwnOffsetDb - kSlopeDbPerBand * float(std::abs(other - band));
            threshold = std::max(threshold, masked);
        }
        mask[band] = threshold;
    }
    return mask;
}

} // namespace layer1
