// What the MMX, SSE and SSE2 kernels share.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

inline constexpr size_t kVectorBytes = 16;

inline bool IsAligned(const void* address, size_t alignment) {
    return reinterpret_cast<uintptr_t>(address) % alignment == 0;
}

// At any alignment.
inline __m64 LoadMmx(const void* bytes) {
    __m64 value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
inline void StoreMmx(void* bytes, __m64 value) { std::memcpy(bytes, &value, sizeof value); }
