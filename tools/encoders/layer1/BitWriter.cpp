/*
 * Packs values most significant bit first and computes the CRC one bit at a time.
 */
#include "BitWriter.h"

namespace layer1 {

void BitWriter::put(std::uint32_t value, int bits)
{
    // As many of the value's leading bits as the current byte has room for.
    while (bits > 0) {
        const int room = 8 - (position_ & 7);
        const int take = room < bits ? room : bits;
        const std::uint32_t chunk = (value >> (bits - take)) & ((1u << take) - 1u);
        // OR-ing is why the buffer must start zeroed. Example: at bit 5 a 4-bit 1011 puts 101 in
        // the byte's last three bits and its final 1 in the next byte's top bit.
        bytes_[position_ >> 3] |= static_cast<unsigned char>(chunk << (room - take));
        position_ += take;
        bits -= take;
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
