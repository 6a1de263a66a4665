/*
 * Serialises a frame in stream order. The CRC is computed only after the allocation is written,
 * because the CRC covers those bits.
 */
#include "FramePacker.h"

#include "BitWriter.h"

#include <cstring>

namespace layer1 {

namespace {

constexpr int kCrcBits = 16;

} // namespace

int AllocationBits(int channels, int bound)
{
    if (channels == 1)
        return 4 * kSubbands;
    // Each code takes 4 bits, and subbands from the bound up carry one code for both channels:
    // bound 4 gives 4 * (8 + 28) = 144 bits, bound 32 gives 256.
    return 4 * (2 * bound + (kSubbands - bound));
}

void PackFrame(const FrameHeader &header, const FrameContent &content, unsigned char *bytes, int frameBytes)
{
    std::memset(bytes, 0, size_t(frameBytes));
    BitWriter out(bytes);
    out.put(0xFFF, 12);
    out.put(header.mpeg1 ? 1 : 0, 1);
    out.put(3, 2);                  // layer bits 11: Layer I
    out.put(header.crc ? 0 : 1, 1); // protection_bit 0: a CRC follows
    out.put(std::uint32_t(header.bitrateIndex), 4);
    out.put(std::uint32_t(header.sampleRateIndex), 2);
    out.put(header.padding ? 1 : 0, 1);
    out.put(0, 1); // private bit
    out.put(std::uint32_t(header.modeBits), 2);
    out.put(std::uint32_t(header.modeExtension), 2);
    out.put(0, 1); // copyright
    out.put(1, 1); // original
    out.put(0, 2); // no emphasis
    if (header.crc)
        out.put(0, kCrcBits); // filled in below

    const int channels = content.channels;
    const int bound = channels == 2 ? content.bound : kSubbands;
    const Allocation &allocation = content.allocation;
    const int allocationStart = out.position();
    for (int band = 0; band < kSubbands; ++band)
        for (int channel = 0; channel < (band < bound ? channels : 1); ++channel)
            out.put(std::uint32_t(allocation[channel][band]), 4);

    if (header.crc) {
        // The CRC covers the header's last 16 bits and the bit allocation.
        std::uint16_t crc = Crc16(bytes, 16, 16);
        crc = Crc16(bytes, allocationStart, out.position() - allocationStart, crc);
        bytes[4] = static_cast<unsigned char>(crc >> 8);
        bytes[5] = static_cast<unsigned char>(crc & 0xFF);
    }

    for (int band = 0; band < kSubbands; ++band)
        for (int channel = 0; channel < channels; ++channel)
            if (allocation[band < bound ? channel : 0][band] != 0)
                out.put(std::uint32_t(content.scaleFactors[channel][band]), 6);

    for (int s = 0; s < kSamplesPerSubband; ++s)
        for (int band = 0; band < kSubbands; ++band)
            for (int channel = 0; channel < (band < bound ? channels : 1); ++channel)
                if (const int code = allocation[channel][band]; code != 0)
                    out.put(content.codes[channel][s][band], code + 1);
}

} // namespace layer1
