#pragma once

// Writes values most significant bit first into a caller's byte buffer, as
// MPEG audio frames are laid out, and computes the frame's CRC-16.
#include <cstddef>
#include <cstdint>

namespace layer1 {

class BitWriter {
public:
    // `bytes` must hold the whole frame and start zeroed.
    explicit BitWriter(unsigned char *bytes)
        : bytes_(bytes)
    {}

    void put(std::uint32_t value, int bits);
    int position() const { return position_; } // in bits

private:
    unsigned char *bytes_;
    int position_ = 0;
};

// The CRC of MPEG audio (polynomial x^16 + x^15 + x^2 + 1, starting at all
// ones) over `bits` bits of `bytes` from bit `first`, continuing from `crc`.
std::uint16_t Crc16(const unsigned char *bytes, int first, int bits, std::uint16_t crc = 0xFFFF);

} // namespace layer1
