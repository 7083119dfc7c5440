// Times at the host boundary count 100 ns; these convert them to and from samples.
#pragma once

#include <cstdint>

inline constexpr int64_t kTimeUnitsPerSecond = 10'000'000;

// Truncates toward zero. A value that doesn't fit gives the nearest limit, and not-a-number gives 0.
constexpr int64_t TruncateToInt64(long double value) {
    if (value >= static_cast<long double>(INT64_MAX)) return INT64_MAX;
    if (value <= static_cast<long double>(INT64_MIN)) return INT64_MIN;
    return value == value ? static_cast<int64_t>(value) : 0;
}

constexpr int64_t TimeToSamples(int64_t time, uint32_t rate) {
    return TruncateToInt64(time * 0.0000001L * rate + 0.5L);
}

constexpr int64_t SamplesToTime(int64_t samples, uint32_t rate) {
    return rate == 0 ? 0 : TruncateToInt64(static_cast<long double>(samples) / rate * kTimeUnitsPerSecond + 0.5L);
}
