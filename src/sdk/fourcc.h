// Four-character codes, as metadata item ids and chunk ids use them.
#pragma once

#include <cstdint>

// The first character is the lowest byte, so the code reads as text in a little-endian file.
constexpr uint32_t FourCC(const char (&text)[5]) {
    uint32_t code = 0;
    for (int i = 3; i >= 0; --i) code = code << 8 | static_cast<uint8_t>(text[i]);
    return code;
}
