#pragma once

// A steady test signal for the Layer I encoder: a few tones per channel (not
// the same in both, so that a swapped or mixed channel shows) over white
// noise about 25 dB below the tones. Interleaved 16-bit samples; the same
// seed gives the same samples.
#include <cstdint>
#include <vector>

namespace layer1test {

std::vector<short> ToneNoiseSignal(int sampleRate, int channels, std::int64_t frames, unsigned seed = 1);

} // namespace layer1test
