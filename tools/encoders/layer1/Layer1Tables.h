#pragma once

// The numbers of the MPEG audio standard that a Layer I encoder needs: the
// analysis window, the quantisers' signal-to-noise ratios, the scale factors,
// and the bitrates and sample rates a header can name.
#include <array>
#include <span>

namespace layer1 {

inline constexpr int kSubbands = 32;
inline constexpr int kSamplesPerSubband = 12;                        // per frame
inline constexpr int kFrameSamples = kSubbands * kSamplesPerSubband; // 384
inline constexpr int kWindowLength = 512;
inline constexpr int kMaxAllocation = 14; // allocation code 14: 15 bits a sample
inline constexpr int kScaleFactorCount = 63;

// The 512 coefficients C[i] of the filterbank's analysis window.
const std::array<float, kWindowLength> &AnalysisWindow();
extern const float kQuantiserSnrDb[kMaxAllocation + 1];

// The scale factor of an index 0..62, from 2.0 down to about 1e-6.
double ScaleFactor(int index);

// 32, 44.1 and 48 kHz are MPEG-1; 16, 22.05 and 24 kHz the lower rates of MPEG-2.
bool IsMpeg1Rate(int sampleRate);
// The header's sampling_frequency code; -1 for a rate Layer I cannot carry.
int SampleRateIndex(int sampleRate);
// The Layer I bitrates (kbit/s) of the rate's MPEG version, in header order.
std::span<const int> BitratesFor(int sampleRate);
// The header's bitrate_index (1..14); -1 when the rate has no such bitrate.
int BitrateIndex(int sampleRate, int bitrateKbps);

} // namespace layer1
