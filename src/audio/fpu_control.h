// The x87 converts to integers in its current rounding mode. Switching the mode is slow, so code for that unit
// switches to truncation once for a whole run.
#pragma once

#include <float.h>

#include <cstdint>

// Through the C run time, which also switches the SSE unit. Returns the word to restore.
inline uint32_t SetFpuTruncation() {
    const uint32_t previous = _controlfp(0, 0);
    _controlfp(_RC_CHOP, _MCW_RC);
    return previous;
}

inline void RestoreFpuControl(uint32_t word) { _controlfp(word, 0xFFFFFFFF); }

// Rounds in the current mode. A value that doesn't fit gives INT32_MIN, whatever its sign.
inline int32_t RoundWithFpu(long double value) {
    int32_t result;
    asm volatile("fistpl %0" : "=m"(result) : "t"(value) : "st");
    return result;
}

// Truncation on the x87 alone, so that the compiler's own SSE arithmetic in the scope still rounds to nearest.
class ScopedFpuTruncation {
public:
    ScopedFpuTruncation() {
        asm volatile("fnstcw %0" : "=m"(saved_));
        Load(saved_ | kRoundTowardZero);
    }
    ScopedFpuTruncation(const ScopedFpuTruncation&) = delete;
    ScopedFpuTruncation& operator=(const ScopedFpuTruncation&) = delete;
    ~ScopedFpuTruncation() { Load(saved_); }

private:
    static constexpr uint16_t kRoundTowardZero = 0x0C00;

    static void Load(uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

    uint16_t saved_ = 0;
};
