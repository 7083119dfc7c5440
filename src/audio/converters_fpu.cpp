// Floating point to integers on the x87. This file is compiled for a 586.
#include "audio/converter_variants.h"
#include "audio/fpu_control.h"
#include "audio/sample_layouts.h"

namespace {

// The branch costs little while samples rarely clip. The conditional move costs the same for each
// sample, but needs a processor that has the instruction.
enum class Clamping { kBranch, kConditionalMove };

// All ones for a negative number, else zero.
template <class Layout>
int32_t SignMask(const void* sample) {
    // The last byte of a little-endian float holds its sign bit, and the shift spreads it over the
    // whole number.
    return static_cast<const int8_t*>(sample)[Layout::kBytes - 1] >> 7;
}

// The limit is chosen by the product's sign, since an integer store that overflows loses it.
template <class Dst, Clamping How>
int32_t Clamp(int32_t value, int32_t signMask) {
    constexpr uint32_t kRange = Dst::kMax - Dst::kMin;
    // One unsigned comparison tests both ends. For S16, 40000 becomes 72768, above the range of
    // 65535, and -40000 wraps to a huge number.
    const uint32_t aboveMin = static_cast<uint32_t>(value) - Dst::kMin;
    // Flipping all bits of the highest value gives the lowest: 32767 becomes -32768.
    const int32_t limit = Dst::kMax ^ signMask;
    if constexpr (How == Clamping::kConditionalMove) {
        // Written as assembly because a 586 build wouldn't produce cmova by itself.
        asm("cmpl %2, %1\n\tcmova %3, %0" : "+r"(value) : "r"(aboveMin), "i"(kRange), "r"(limit) : "cc");
    } else if (aboveMin > kRange) [[unlikely]] {
        return limit;
    }
    return value;
}

template <class Dst, class Src, Clamping How = Clamping::kBranch>
void ConvertOnFpu(void* dst, const void* src, int32_t count, float gain) {
    if (count <= 0) return;
    const long double scale = gain * Dst::kFullScale;
    // The product is negative when exactly one of sample and gain is, hence the exclusive or in
    // the store below.
    const int32_t gainSign = SignMask<LayoutF32>(&gain);
    // Must stay in scope until the last product is rounded, since it is what makes the conversion
    // truncate.
    const ScopedFpuTruncation truncation;

    const auto product = [&](int32_t index) { return RoundWithFpu(Src::Load(SampleAt<Src>(src, index)) * scale); };
    const auto store = [&](int32_t index, int32_t value) {
        // The sign is read from the source again, so the sample must still be intact at this
        // point. In place it is, because no destination sample is wider than a source sample and a
        // forward walk never writes into a later one.
        const int32_t signMask = SignMask<Src>(SampleAt<Src>(src, index)) ^ gainSign;
        Dst::Store(SampleAt<Dst>(dst, index), Clamp<Dst, How>(value, signMask));
    };
    // An odd count handles its first sample alone, so that the rest are pairs: 5 samples go as 0,
    // then 1 and 2, then 3 and 4.
    if (count % 2) store(0, product(0));
    for (int32_t index = count % 2; index < count; index += 2) {
        const int32_t first = product(index);
        const int32_t second = product(index + 1);
        store(index, first);
        store(index + 1, second);
    }
}

}  // namespace

void ConvertF32ToU8Fpu(void* dst, const void* src, int32_t count, float gain) {
    ConvertOnFpu<LayoutU8, LayoutF32>(dst, src, count, gain);
}

void ConvertF64ToU8Fpu(void* dst, const void* src, int32_t count, float gain) {
    ConvertOnFpu<LayoutU8, LayoutF64>(dst, src, count, gain);
}

void ConvertF32ToS16Fpu(void* dst, const void* src, int32_t count, float gain) {
    ConvertOnFpu<LayoutS16, LayoutF32>(dst, src, count, gain);
}

// Runs cmova without testing for it, so the caller must know that the processor has it.
void ConvertF32ToS16FpuCmov(void* dst, const void* src, int32_t count, float gain) {
    ConvertOnFpu<LayoutS16, LayoutF32, Clamping::kConditionalMove>(dst, src, count, gain);
}

void ConvertF64ToS16Fpu(void* dst, const void* src, int32_t count, float gain) {
    ConvertOnFpu<LayoutS16, LayoutF64>(dst, src, count, gain);
}

void ConvertF32ToS24Fpu(void* dst, const void* src, int32_t count, float gain) {
    ConvertOnFpu<LayoutS24, LayoutF32>(dst, src, count, gain);
}

void ConvertF64ToS24Fpu(void* dst, const void* src, int32_t count, float gain) {
    ConvertOnFpu<LayoutS24, LayoutF64>(dst, src, count, gain);
}
