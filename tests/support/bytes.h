// Runs of bytes, put together and taken apart by hand.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(std::string_view text) { return {text.begin(), text.end()}; }

inline Bytes operator+(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

Bytes Join(std::span<const Bytes> parts);
// No two stretches of it are alike.
Bytes NoiseBytes(size_t size, unsigned seed = 0);
Bytes BigEndian16(uint16_t value);
Bytes BigEndian32(uint32_t value);

uint32_t BigEndianAt(const Bytes& bytes, size_t offset, int size);
bool Contains(const Bytes& bytes, const Bytes& part);

}  // namespace test

using test::operator+;
