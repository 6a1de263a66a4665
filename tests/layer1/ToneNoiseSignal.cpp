/*
 * Builds the tone-and-noise test signal. Each sample is a sum of three sines plus Gaussian noise.
 * PowerOf sets the noise level from the tones' mean power.
 */
#include "ToneNoiseSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace layer1test {

namespace {

struct Tone {
    double hz;
    double amplitude;
};

// Below 5.5 kHz so that every tone exists at the lowest rate, 16 kHz.
constexpr Tone kLeftTones[] = {{220.0, 0.20}, {1250.0, 0.12}, {3700.0, 0.06}};
// Every channel after the first uses these tones.
constexpr Tone kRightTones[] = {{330.0, 0.20}, {1870.0, 0.12}, {5100.0, 0.06}};

// A sine's mean power is a²/2. For the left tones this is 0.02 + 0.0072 + 0.0018 = 0.029.
double PowerOf(const Tone (&tones)[3])
{
    double power = 0.0;
    for (const Tone &tone : tones)
        power += tone.amplitude * tone.amplitude / 2.0;
    return power;
}

} // namespace

std::vector<short> ToneNoiseSignal(int sampleRate, int channels, std::int64_t frames, unsigned seed)
{
    std::mt19937 random(seed);
    // White noise 25 dB below the tones' power.
    const double noiseDeviation = std::sqrt(PowerOf(kLeftTones) * std::pow(10.0, -25.0 / 10.0));
    std::normal_distribution<double> noise(0.0, noiseDeviation);
    std::vector<short> samples(size_t(frames) * size_t(channels));
    const double step = 2.0 * std::numbers::pi / sampleRate;
    for (std::int64_t i = 0; i < frames; ++i) {
        for (int channel = 0; channel < channels; ++channel) {
            // Noise is drawn in a fixed frame-then-channel order, so a seed always gives the same
            // samples.
            double value = noise(random);
            for (const Tone &tone : channel == 0 ? kLeftTones : kRightTones)
                value += tone.amplitude * std::sin(step * tone.hz * double(i));
            samples[size_t(i) * size_t(channels) + size_t(channel)] =
                short(std::clamp(std::lround(value * 32767.0), -32768L, 32767L));
        }
    }
    return samples;
}

} // namespace layer1test
