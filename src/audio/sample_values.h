// Converts single samples at unit gain. Three-byte samples are passed by address, all others by value as the bit
// pattern that lies in memory.
#pragma once

#include "audio/sample_layouts.h"

// Most pairs narrow an integer by a shift, which rounds down. These round toward zero, as a floating source does.
template <class Dst, class Src>
constexpr bool NarrowsTowardZero() {
    // Only a loss of bits needs rounding. Float layouts have no kBits, so this may be asked of
    // integer pairs only; ConvertSample deals with floats first for that reason.
    if (Dst::kBits >= Src::kBits) return false;
    // The one narrowing from a big-endian source that goes by the shift instead.
    if (Src::kCode == SAMPLE_S24_BE && Dst::kCode == SAMPLE_S16) return false;
    return Src::kIsBigEndian || (Src::kCode == SAMPLE_S24 && Dst::kCode == SAMPLE_S16_BE);
}

// The order of the branches matters, as each relies on the earlier ones having taken their pairs.
// Each branch reads the whole sample before it stores, so `dst` may be the same memory as `src`.
template <class Dst, class Src>
void ConvertSample(void* dst, const void* src) {
    if constexpr (Dst::kCode == SAMPLE_F32 && !Src::kIsFloat) {
        // The scale is a power of two, so the way through a double would round just the same.
        StoreLe<float>(dst, static_cast<float>(Src::Load(src)) * static_cast<float>(1 / Src::kFullScale));
    } else if constexpr (Dst::kIsFloat || Src::kIsFloat) {
        // Integer targets are clamped and truncated on the way: 1.0 to 16 bits scales to 32768 and
        // is stored as 32767, while -1.0 fits as -32768. Float targets aren't clamped.
        Dst::StoreReal(dst, Src::LoadReal(src));
    } else if constexpr (NarrowsTowardZero<Dst, Src>()) {
        // Division drops the fraction toward zero: -1 from 16 to 8 bits is -1 / 256 = 0, where a
        // shift would give -1.
        Dst::Store(dst, Src::Load(src) / (1 << (Src::kBits - Dst::kBits)));
    } else {
        // The clamp matters for 24-bit values in 32-bit words, which can exceed their range.
        // Without it 0x800000, one above the maximum, would shift into the sign bit below and turn
        // into the most negative value.
        const int32_t value = std::clamp(Src::Load(src), Src::kMin, Src::kMax);
        // Moves the value to the top of the word, then down to the target width with its sign
        // kept. 0x1234 from 16 to 24 bits becomes 0x12340000 and then 0x123400.
        Dst::Store(dst, (value << (32 - Src::kBits)) >> (32 - Dst::kBits));
    }
}

// A big-endian sample passed by value still has its bytes swapped: a 16-bit 1 arrives as 0x0100,
// and Load puts it right.
template <class Layout>
using SampleArgument = std::conditional_t<Layout::kBytes == 3, const uint8_t*, typename Layout::Stored>;

// Returns `dst`.
template <class Dst, class Src>
uint8_t* WriteSample(uint8_t* dst, SampleArgument<Src> sample) {
    if constexpr (Src::kBytes == 3) {
        ConvertSample<Dst, Src>(dst, sample);
    } else {
        // The parameter is a copy of the bytes in memory, so its address serves as the sample's.
        ConvertSample<Dst, Src>(dst, &sample);
    }
    return dst;
}

// `result` needs no initial value, because the layout's kBytes equals the size of Stored and every
// byte gets written.
template <class Dst, class Src>
typename Dst::Stored SampleAs(SampleArgument<Src> sample) {
    typename Dst::Stored result;
    WriteSample<Dst, Src>(MutableBytesOf(result).data(), sample);
    return result;
}

// These return the bit pattern to be stored: 0.5 gives 0x4000 as S16, but 0x0040 as S16Be. Those
// with a three-byte target are WriteSample instead, and take the destination first.
inline constexpr auto DoubleToU8Sample = SampleAs<LayoutU8, LayoutF64>;
inline constexpr auto DoubleToS8Sample = SampleAs<LayoutS8, LayoutF64>;
inline constexpr auto DoubleToS16Sample = SampleAs<LayoutS16, LayoutF64>;
inline constexpr auto DoubleToS24Sample = WriteSample<LayoutS24, LayoutF64>;
inline constexpr auto DoubleToS32Sample = SampleAs<LayoutS32, LayoutF64>;
inline constexpr auto DoubleToS16BeSample = SampleAs<LayoutS16Be, LayoutF64>;
inline constexpr auto DoubleToS24BeSample = WriteSample<LayoutS24Be, LayoutF64>;
inline constexpr auto DoubleToS32BeSample = SampleAs<LayoutS32Be, LayoutF64>;
inline constexpr auto DoubleToS24In32Sample = SampleAs<LayoutS24In32, LayoutF64>;
inline constexpr auto FloatToS32Sample = SampleAs<LayoutS32, LayoutF32>;

// The result is a real value: the 24-bit sample 0x400000 divided by 0x800000 gives 0.5.
inline constexpr auto S24ToDoubleSample = SampleAs<LayoutF64, LayoutS24>;
inline constexpr auto S24BeToDoubleSample = SampleAs<LayoutF64, LayoutS24Be>;
inline constexpr auto S16BeToDoubleSample = SampleAs<LayoutF64, LayoutS16Be>;
inline constexpr auto S32BeToDoubleSample = SampleAs<LayoutF64, LayoutS32Be>;

// Widening fills the low bits with zeros, so the U8 maximum 0xFF, which loads as 127, becomes
// 0x7F0000 and not 0x7FFFFF.
inline constexpr auto U8ToS24Sample = WriteSample<LayoutS24, LayoutU8>;
inline constexpr auto U8ToS24BeSample = WriteSample<LayoutS24Be, LayoutU8>;
inline constexpr auto S8ToS24Sample = WriteSample<LayoutS24, LayoutS8>;
inline constexpr auto S8ToS24BeSample = WriteSample<LayoutS24Be, LayoutS8>;
inline constexpr auto S16ToS24Sample = WriteSample<LayoutS24, LayoutS16>;
inline constexpr auto S24ToS32Sample = SampleAs<LayoutS32, LayoutS24>;
inline constexpr auto S32ToS24Sample = WriteSample<LayoutS24, LayoutS32>;

// Words beyond 24 bits saturate: 0x900000 to S16 is held at 0x7FFFFF and gives 0x7FFF.
inline constexpr auto S24In32ToU8Sample = SampleAs<LayoutU8, LayoutS24In32>;
inline constexpr auto S24In32ToS8Sample = SampleAs<LayoutS8, LayoutS24In32>;
inline constexpr auto S24In32ToS16Sample = SampleAs<LayoutS16, LayoutS24In32>;
inline constexpr auto S24In32ToS24Sample = WriteSample<LayoutS24, LayoutS24In32>;
inline constexpr auto S24In32ToS32Sample = SampleAs<LayoutS32, LayoutS24In32>;

// In the big-endian groups from here on, narrowing rounds toward zero, so S16Be -1 becomes U8
// 0x80, exact silence.
inline constexpr auto S16BeToU8Sample = SampleAs<LayoutU8, LayoutS16Be>;
inline constexpr auto S16BeToS8Sample = SampleAs<LayoutS8, LayoutS16Be>;
inline constexpr auto S16BeToS24Sample = WriteSample<LayoutS24, LayoutS16Be>;
inline constexpr auto S16BeToS24In32Sample = SampleAs<LayoutS24In32, LayoutS16Be>;
inline constexpr auto S16BeToS32Sample = SampleAs<LayoutS32, LayoutS16Be>;
inline constexpr auto S16BeToS24BeSample = WriteSample<LayoutS24Be, LayoutS16Be>;

inline constexpr auto S24BeToU8Sample = SampleAs<LayoutU8, LayoutS24Be>;
inline constexpr auto S24BeToS8Sample = SampleAs<LayoutS8, LayoutS24Be>;
inline constexpr auto S24BeToS24In32Sample = SampleAs<LayoutS24In32, LayoutS24Be>;
inline constexpr auto S24BeToS32Sample = SampleAs<LayoutS32, LayoutS24Be>;

inline constexpr auto S32BeToU8Sample = SampleAs<LayoutU8, LayoutS32Be>;
inline constexpr auto S32BeToS8Sample = SampleAs<LayoutS8, LayoutS32Be>;
inline constexpr auto S32BeToS16Sample = SampleAs<LayoutS16, LayoutS32Be>;
inline constexpr auto S32BeToS24Sample = WriteSample<LayoutS24, LayoutS32Be>;
inline constexpr auto S32BeToS24In32Sample = SampleAs<LayoutS24In32, LayoutS32Be>;

// Takes the three bytes as the low bytes of a word.
constexpr int32_t S24ToS24In32Sample(uint32_t word) { return static_cast<int32_t>(word << 8) >> 8; }
