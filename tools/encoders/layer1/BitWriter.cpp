#include "BitWriter.h"

namespace layer1 {

void BitWriter::put(std::uint32_t value, int bits)
{
    for (int bit = bits - 1; bit >= 0; --bit) {
        if ((value >> bit) & 1u)
            bytes_[position_ >> 3] |= static_cast<unsigned char>(0x80u >> (position_ & 7));
        ++position_;
    }
}

std::uint16_t Crc16(const unsigned char *bytes, int first, int bits, std::uint16_t crc)
{
    for (int i = first; i < first + bits; ++i) {
        const unsigned bit = (bytes[i >> 3] >> (7 - (i & 7))) & 1u;
        const unsigned top = (crc >> 15) & 1u;
        crc = static_cast<std::uint16_t>(crc << 1);
        if (top ^ bit)
            crc ^= 0x8005;
    }
    return crc;
}

} // namespace layer1
