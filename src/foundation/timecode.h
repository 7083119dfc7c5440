// SMPTE time code: a label of hours, minutes, seconds and frames within one day. Drop-frame code skips
// the labels 00 and 01 at the start of every minute but each tenth, so that it keeps up with the clock.
#pragma once

#include <cstdint>

// Any other value counts no frames, is labelled like drop-frame code and runs at 30 frames a second.
enum class SmpteType : uint32_t {
    kNone = 0,
    k30 = 1,
    k2997Drop = 2,
    k25 = 3,
    k24 = 4,
    k2997 = 5,
    k23976 = 6,
};

// The operations that set the label keep the type. Times count 100 ns.
struct SmpteTime {
    bool HasFrameRate() const;

    uint32_t ToFrames() const;
    SmpteTime& FromFrames(uint32_t count);
    int64_t ToTime() const;
    // 0 for a rate that isn't above 0.
    int64_t ToTimeAtRate(double rate) const;
    SmpteTime& FromTime(int64_t position);

    // All four wrap at midnight.
    SmpteTime& Add(const SmpteTime& other);
    SmpteTime& Subtract(const SmpteTime& other);
    SmpteTime& Increment();
    SmpteTime& Decrement();

    // Of the labels alone: -1, 0 or 1.
    static int Compare(const SmpteTime& a, const SmpteTime& b);

    // The last group of digits is the frames. Returns 0 when the whole text was read, else a space.
    wchar_t Parse(const wchar_t* text);

    SmpteType type = SmpteType::kNone;
    uint32_t hours = 0;
    uint32_t minutes = 0;
    uint32_t seconds = 0;
    uint32_t frames = 0;
};
