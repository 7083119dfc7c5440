/*
 * Joins byte runs, makes repeatable noise from a seed, and writes and reads big-endian numbers for
 * the tests.
 */
#include "tests/support/bytes.h"

#include <algorithm>
#include <random>

namespace test {

Bytes Join(std::span<const Bytes> parts) {
    Bytes whole;
    for (const Bytes& part : parts) whole.insert(whole.end(), part.begin(), part.end());
    return whole;
}

Bytes NoiseBytes(size_t size, unsigned seed) {
    Bytes bytes(size);
    std::ranges::generate(bytes, std::mt19937(seed));
    return bytes;
}

Bytes BigEndian16(uint16_t value) { return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}; }

Bytes BigEndian32(uint32_t value) { return BigEndian16(value >> 16) + BigEndian16(value); }

// Shifts in one byte at a time, highest first: 0x01, 0x02 give 0x0102. Reading past the end
// throws, and beyond four bytes the highest are lost.
uint32_t BigEndianAt(const Bytes& bytes, size_t offset, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes.at(offset + i);
    return value;
}

bool Contains(const Bytes& bytes, const Bytes& part) { return !std::ranges::search(bytes, part).empty(); }

}  // namespace test
