#pragma once

// Lays out one Layer I frame: header, the CRC when asked, the bit allocation,
// the scale factors of the subbands that have bits, then the 12 samples of
// every such subband, sample by sample; whatever room is left stays zero.
#include "BitAllocation.h"

#include <array>
#include <cstdint>

namespace layer1 {

struct FrameHeader {
    bool mpeg1 = true; // ID bit: MPEG-1, or MPEG-2 at the lower rates
    bool crc = false;
    int bitrateIndex = 0;
    int sampleRateIndex = 0;
    bool padding = false;
    int modeBits = 0;      // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int modeExtension = 0; // joint stereo: intensity from subband 4 * (extension + 1)
};

struct FrameContent {
    int channels = 2;
    int bound = kSubbands; // subbands from here up carry channel 0's samples for both
    Allocation allocation{};
    std::array<std::array<int, kSubbands>, 2> scaleFactors{};
    std::array<std::array<std::array<std::uint16_t, kSubbands>, kSamplesPerSubband>, 2> codes{};
};

// The bits of the bit allocation of a frame with that many channels and bound.
int AllocationBits(int channels, int bound);

// Writes the frame into `bytes` (frameBytes long, zeroed first).
void PackFrame(const FrameHeader &header, const FrameContent &content, unsigned char *bytes, int frameBytes);

} // namespace layer1
