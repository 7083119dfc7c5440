// Single precision on the SSE unit. It has no integer instructions, so that side of the work is done with MMX.
#include "audio/converter_variants.h"
#include "audio/kernel_run.h"
#include "audio/plain_converters.h"

namespace {

constexpr int32_t kGroupSize = 4;
constexpr int32_t kGroupsPerRound = 4;
// One round of NarrowBlock reads 16 floats, or 64 bytes, so this distance fetches the input of the
// next round.
constexpr size_t kPrefetchBytes = 64;

// Four 32-bit integers.
struct Group {
    __m64 low;
    __m64 high;
};

// A conversion that overflows gives INT32_MIN, so the upper limit is applied before it. The lower one is left to the
// saturating packs, where there are any.
template <class Dst>
Group LoadGroup(const float* src, __m128 scale) {
    // The load needs src on a 16-byte boundary. With NaN this minimum returns its second operand,
    // so a NaN product passes through, converts to INT32_MIN and is packed to the lowest sample
    // value. For 24 bits the maximum below turns it into kMin by the same rule.
    __m128 values = _mm_min_ps(_mm_set1_ps(Dst::kMax), _mm_mul_ps(_mm_load_ps(src), scale));
    if constexpr (Dst::kBytes == 3) values = _mm_max_ps(values, _mm_set1_ps(Dst::kMin));
    return {_mm_cvttps_pi32(values), _mm_cvttps_pi32(_mm_movehl_ps(values, values))};
}

__m64 PackS16(Group group) { return _mm_packs_pi32(group.low, group.high); }

// Packing saturates to the signed range -128 to 127, and the xor then moves it to unsigned. A
// sample of 0 comes out as kUnsignedSilence itself.
__m64 PackU8(__m64 first, __m64 second) {
    return _mm_xor_si64(_mm_packs_pi16(first, second), _mm_set1_pi8(static_cast<char>(kUnsignedSilence)));
}

// Two samples in the low six bytes.
__m64 PackS24(__m64 pair) {
    const __m64 first = _mm_and_si64(pair, _mm_cvtsi32_si64(0xFFFFFF));
    // Bits 32 to 55 move down to 24 to 47, right behind the first sample. The pair 0x010203 and
    // 0x040506 gives 0x040506010203, and the masks remove the sign bits that a negative sample
    // carries above bit 23.
    const __m64 second = _mm_and_si64(pair, _mm_setr_pi32(0, 0xFFFFFF));
    return _mm_or_si64(first, _mm_srli_si64(second, 8));
}

void StorePastCache(uint8_t* dst, __m64 value) { _mm_stream_pi(reinterpret_cast<__m64*>(dst), value); }

template <class Dst>
void ConvertGroup(uint8_t* dst, const float* src, __m128 scale) {
    const Group group = LoadGroup<Dst>(src, scale);
    if constexpr (Dst::kBytes == 1) {
        StoreLe<int32_t>(dst, _mm_cvtsi64_si32(PackU8(PackS16(group), PackS16(group))));
    } else if constexpr (Dst::kBytes == 2) {
        StorePastCache(dst, PackS16(group));
    } else {
        // Twelve bytes in two stores: the first takes six from the low pair and two from the high
        // one, the second the four that are left. Nothing is written past the group.
        const __m64 high = PackS24(group.high);
        StoreMmx(dst, _mm_or_si64(PackS24(group.low), _mm_slli_si64(high, 48)));
        StoreLe<int32_t>(dst + sizeof(__m64), _mm_cvtsi64_si32(_mm_srli_si64(high, 16)));
    }
}

template <class Dst>
void ConvertTwoGroups(uint8_t* dst, const float* src, __m128 scale) {
    if constexpr (Dst::kBytes == 1) {
        StorePastCache(dst,
                       PackU8(PackS16(LoadGroup<Dst>(src, scale)), PackS16(LoadGroup<Dst>(src + kGroupSize, scale))));
    } else {
        ConvertGroup<Dst>(dst, src, scale);
        ConvertGroup<Dst>(SampleAt<Dst>(dst, kGroupSize), src + kGroupSize, scale);
    }
}

// Kernels that use MMX are never inlined, so that no x87 code can be scheduled in among them.
template <class Dst>
[[gnu::noinline, gnu::flatten]] void NarrowBlock(void* dst, const void* src, int32_t groups, float scale) {
    const __m128 scales = _mm_set1_ps(scale);
    const auto* floats = static_cast<const float*>(src);
    size_t index = 0;
    for (; groups >= kGroupsPerRound; groups -= kGroupsPerRound, index += kGroupsPerRound * kGroupSize) {
        _mm_prefetch(reinterpret_cast<const char*>(floats + index) + kPrefetchBytes, _MM_HINT_T0);
        ConvertTwoGroups<Dst>(SampleAt<Dst>(dst, index), floats + index, scales);
        ConvertTwoGroups<Dst>(SampleAt<Dst>(dst, index + 2 * kGroupSize), floats + index + 2 * kGroupSize, scales);
    }
    for (; groups > 0; --groups, index += kGroupSize)
        ConvertGroup<Dst>(SampleAt<Dst>(dst, index), floats + index, scales);
    // Stores that bypass the cache aren't ordered with later ones, such as the release of a lock.
    _mm_sfence();
    // MMX shares its registers with the x87 unit. Without this, x87 code that runs later would
    // find its register stack full.
    _mm_empty();
}

constexpr auto ConvertF32ToU8SseBlock = NarrowBlock<LayoutU8>;
constexpr auto ConvertF32ToS16SseBlock = NarrowBlock<LayoutS16>;
constexpr auto ConvertF32ToS24SseBlock = NarrowBlock<LayoutS24>;

[[gnu::noinline]] void ConvertS16ToF32SseBlock(void* dst, const void* src, int32_t groups, float scale) {
    const __m128 scales = _mm_set1_ps(scale);
#pragma GCC unroll 4
    for (int32_t index = 0; index < groups * kGroupSize; index += kGroupSize) {
        const __m64 samples = LoadMmx(SampleAt<LayoutS16>(src, index));
        // Unpacking a sample with itself puts it in the upper half of a 32-bit lane, and the
        // arithmetic shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE, then -2. The
        // conversion fills two floats; the other two are copied from `scales` and dropped by the
        // movelh below.
        const __m128 low = _mm_cvtpi32_ps(scales, _mm_srai_pi32(_mm_unpacklo_pi16(samples, samples), 16));
        const __m128 high = _mm_cvtpi32_ps(scales, _mm_srai_pi32(_mm_unpackhi_pi16(samples, samples), 16));
        _mm_store_ps(static_cast<float*>(dst) + index, _mm_mul_ps(_mm_movelh_ps(low, high), scales));
    }
    _mm_empty();
}

template <class Dst>
void Narrow(void (*kernel)(void*, const void*, int32_t, float), void* dst, const void* src, int32_t count, float gain) {
    RunKernel<Dst, LayoutF32, kGroupSize>(kernel, dst, src, count, CountUnalignedHead<LayoutF32>(src, count),
                                          static_cast<float>(gain * Dst::kFullScale));
}

}  // namespace

void ConvertF32ToU8Sse(void* dst, const void* src, int32_t count, float gain) {
    Narrow<LayoutU8>(ConvertF32ToU8SseBlock, dst, src, count, gain);
}

void ConvertF32ToS16Sse(void* dst, const void* src, int32_t count, float gain) {
    Narrow<LayoutS16>(ConvertF32ToS16SseBlock, dst, src, count, gain);
}

void ConvertF32ToS24Sse(void* dst, const void* src, int32_t count, float gain) {
    Narrow<LayoutS24>(ConvertF32ToS24SseBlock, dst, src, count, gain);
}

void ConvertS16ToF32Sse(void* dst, const void* src, int32_t count, float gain) {
    // A float is twice as wide as its source sample. In place, the first four floats would
    // overwrite samples 4 to 7 before they are read.
    if (dst == src) return ConvertS16ToF32(dst, src, count, gain);
    // Here the stores are the aligned ones, not the loads, so the head is counted on dst.
    RunKernel<LayoutF32, LayoutS16, kGroupSize>(ConvertS16ToF32SseBlock, dst, src, count,
                                                CountUnalignedHead<LayoutF32>(dst, count),
                                                static_cast<float>(gain / LayoutS16::kFullScale));
}
