// Double precision, and the widening of 16-bit samples, on the SSE2 unit.
#include "audio/converter_variants.h"
#include "audio/kernel_run.h"
#include "audio/plain_converters.h"

namespace {

constexpr int32_t kPairSize = 2;
constexpr int32_t kPairsPerRound = 4;
constexpr int32_t kFloatsPerVector = 4;
constexpr int32_t kWordsPerVector = 8;

enum class Source { kAligned, kUnaligned };

// Two 32-bit integers in the low half. A conversion that overflows gives INT32_MIN, so the upper limit is applied
// before it. The lower one is left to the saturating packs, where there are any.
template <class Dst, Source Alignment>
__m128i LoadPair(const void* src, size_t index, __m128d scale) {
    const auto* pair = reinterpret_cast<const double*>(SampleAt<LayoutF64>(src, index));
    __m128d values = Alignment == Source::kAligned ? _mm_load_pd(pair) : _mm_loadu_pd(pair);
    // A NaN product passes through, because the minimum returns its second operand then. It
    // converts to INT32_MIN and ends as the lowest sample value.
    values = _mm_min_pd(_mm_set1_pd(Dst::kMax), _mm_mul_pd(values, scale));
    if constexpr (Dst::kBytes == 3) values = _mm_max_pd(values, _mm_set1_pd(Dst::kMin));
    return _mm_cvttpd_epi32(values);
}

// Eight 32-bit integers as 8- or 16-bit samples, from the low end of the vector.
template <class Dst>
__m128i Pack(__m128i first, __m128i second) {
    // Both packs saturate, so -200 stays -200 in 16 bits and becomes -128 in 8. For bytes the
    // eight samples fill the lower half, and the upper half repeats them.
    const __m128i words = _mm_packs_epi32(first, second);
    if constexpr (Dst::kBytes == 2) return words;
    return _mm_xor_si128(_mm_packs_epi16(words, words), _mm_set1_epi8(static_cast<char>(kUnsignedSilence)));
}

template <class Dst>
void StorePair(uint8_t* dst, __m128i pair) {
    if constexpr (Dst::kBytes == 3) {
        // The second sample is split: its low byte goes on top of the first one's 24 bits, and its
        // other two bytes follow. The pair 0x010203 and 0x040506 is stored as 0x06010203 and
        // 0x0405, six bytes in all.
        const int32_t second = _mm_cvtsi128_si32(_mm_srli_epi64(pair, 32));
        StoreLe<int32_t>(dst, (_mm_cvtsi128_si32(pair) & 0xFFFFFF) | second << 24);
        StoreLe<int16_t>(dst + sizeof(int32_t), static_cast<int16_t>(second >> 8));
    } else {
        // Packing keeps the two samples lowest, so the first 4 bytes of 16-bit output, or the
        // first 2 of 8-bit output, are the whole pair.
        const int32_t packed = _mm_cvtsi128_si32(Pack<Dst>(pair, pair));
        std::memcpy(dst, &packed, kPairSize * Dst::kBytes);
    }
}

template <class Dst>
void StoreRound(uint8_t* dst, const __m128i (&pairs)[kPairsPerRound]) {
    if constexpr (Dst::kBytes == 3) {
#pragma GCC unroll 4
        for (int32_t pair = 0; pair < kPairsPerRound; ++pair)
            StorePair<Dst>(SampleAt<Dst>(dst, pair * kPairSize), pairs[pair]);
    } else {
        // Each pair fills just the low half of its vector, so the halves are joined first, in
        // order. The copy then takes 16 bytes for 16-bit samples and 8 for 8-bit ones.
        const __m128i packed =
            Pack<Dst>(_mm_unpacklo_epi64(pairs[0], pairs[1]), _mm_unpacklo_epi64(pairs[2], pairs[3]));
        std::memcpy(dst, &packed, kPairsPerRound * kPairSize * Dst::kBytes);
    }
}

template <class Dst, Source Alignment>
[[gnu::flatten]] void NarrowBlock(void* dst, const void* src, int32_t pairs, double scale) {
    const __m128d scales = _mm_set1_pd(scale);
    size_t index = 0;
    // Captures `index` by reference, so it follows the loops below. All four loads of a round
    // finish before StoreRound writes, and since samples only get narrower, output that starts at
    // src doesn't overtake the input still to be read.
    const auto load = [&](size_t pair) { return LoadPair<Dst, Alignment>(src, index + pair * kPairSize, scales); };
    for (; pairs >= kPairsPerRound; pairs -= kPairsPerRound, index += kPairsPerRound * kPairSize)
        StoreRound<Dst>(SampleAt<Dst>(dst, index), {load(0), load(1), load(2), load(3)});
    for (; pairs > 0; --pairs, index += kPairSize) StorePair<Dst>(SampleAt<Dst>(dst, index), load(0));
}

using NarrowKernel = void (*)(void* dst, const void* src, int32_t pairs, double scale);
constexpr NarrowKernel ConvertF64ToU8Sse2Aligned = NarrowBlock<LayoutU8, Source::kAligned>;
constexpr NarrowKernel ConvertF64ToU8Sse2Unaligned = NarrowBlock<LayoutU8, Source::kUnaligned>;
constexpr NarrowKernel ConvertF64ToS16Sse2Aligned = NarrowBlock<LayoutS16, Source::kAligned>;
constexpr NarrowKernel ConvertF64ToS16Sse2Unaligned = NarrowBlock<LayoutS16, Source::kUnaligned>;
constexpr NarrowKernel ConvertF64ToS24Sse2Aligned = NarrowBlock<LayoutS24, Source::kAligned>;
constexpr NarrowKernel ConvertF64ToS24Sse2Unaligned = NarrowBlock<LayoutS24, Source::kUnaligned>;

template <class Dst>
void Narrow(NarrowKernel aligned, NarrowKernel unaligned, void* dst, const void* src, int32_t count, float gain) {
    // Skipping whole doubles moves the address by 8, so one that ends in 8 reaches a 16-byte
    // boundary after one sample, while one at 4 goes on to 12 and 20 and never does. Such input
    // takes unaligned loads from the first sample on, with no head.
    const bool canAlign = IsAligned(src, LayoutF64::kBytes);
    RunKernel<Dst, LayoutF64, kPairSize>(canAlign ? aligned : unaligned, dst, src, count,
                                         canAlign ? CountUnalignedHead<LayoutF64>(src, count) : 0,
                                         gain * Dst::kFullScale);
}

__m128i WidenLow(__m128i words) { return _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16); }
__m128i WidenHigh(__m128i words) { return _mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16); }

const __m128i* WordsAt(const void* src, size_t index) {
    return reinterpret_cast<const __m128i*>(SampleAt<LayoutS16>(src, index));
}

void ConvertS16ToF32Sse2Block(void* dst, const void* src, int32_t groups, float scale) {
    const __m128 scales = _mm_set1_ps(scale);
    size_t index = 0;
    // Each call moves `index` on, so the calls must come in sample order, and both loads of a
    // round must come before the first of them.
    const auto store = [&](__m128i values) {
        _mm_store_ps(static_cast<float*>(dst) + index, _mm_mul_ps(_mm_cvtepi32_ps(values), scales));
        index += kFloatsPerVector;
    };
    for (; groups >= 4; groups -= 4) {
        const __m128i first = _mm_loadu_si128(WordsAt(src, index));
        const __m128i second = _mm_loadu_si128(WordsAt(src, index + kWordsPerVector));
        store(WidenLow(first));
        store(WidenHigh(first));
        store(WidenLow(second));
        store(WidenHigh(second));
    }
    // Reads 8 bytes, exactly one group; a full vector could run past the end of the source.
    for (; groups > 0; --groups) store(WidenLow(_mm_loadl_epi64(WordsAt(src, index))));
}

void ConvertS16ToF64Sse2Block(void* dst, const void* src, int32_t groups, double scale) {
    const __m128d scales = _mm_set1_pd(scale);
    size_t index = 0;
    const auto storeLowPair = [&](__m128i values) {
        _mm_storeu_pd(reinterpret_cast<double*>(SampleAt<LayoutF64>(dst, index)),
                      _mm_mul_pd(_mm_cvtepi32_pd(values), scales));
        index += kPairSize;
    };
    const auto store = [&](__m128i values) {
        storeLowPair(values);
        // The conversion takes the two lower integers, so the upper pair is brought down for the
        // second call.
        storeLowPair(_mm_unpackhi_epi64(values, values));
    };
    for (; groups > 0; --groups) {
        // Here src is the aligned side, and the caller counts the head on it. The doubles are
        // stored unaligned, wherever they fall.
        const __m128i words = _mm_load_si128(WordsAt(src, index));
        store(WidenLow(words));
        store(WidenHigh(words));
    }
}

}  // namespace

void ConvertF64ToU8Sse2(void* dst, const void* src, int32_t count, float gain) {
    Narrow<LayoutU8>(ConvertF64ToU8Sse2Aligned, ConvertF64ToU8Sse2Unaligned, dst, src, count, gain);
}

void ConvertF64ToS16Sse2(void* dst, const void* src, int32_t count, float gain) {
    Narrow<LayoutS16>(ConvertF64ToS16Sse2Aligned, ConvertF64ToS16Sse2Unaligned, dst, src, count, gain);
}

void ConvertF64ToS24Sse2(void* dst, const void* src, int32_t count, float gain) {
    Narrow<LayoutS24>(ConvertF64ToS24Sse2Aligned, ConvertF64ToS24Sse2Unaligned, dst, src, count, gain);
}

void ConvertS16ToF32Sse2(void* dst, const void* src, int32_t count, float gain) {
    // A round reads 32 bytes of samples and writes 64 of floats, so in place it would destroy
    // samples 16 to 31 unread.
    if (dst == src) return ConvertS16ToF32(dst, src, count, gain);
    RunKernel<LayoutF32, LayoutS16, kFloatsPerVector>(ConvertS16ToF32Sse2Block, dst, src, count,
                                                      CountUnalignedHead<LayoutF32>(dst, count),
                                                      static_cast<float>(gain / LayoutS16::kFullScale));
}

void ConvertS16ToF64Sse2(void* dst, const void* src, int32_t count, float gain) {
    // Doubles take four times the room: in place, the first eight would cover samples 8 to 31
    // before they are read.
    if (dst == src) return ConvertS16ToF64(dst, src, count, gain);
    RunKernel<LayoutF64, LayoutS16, kWordsPerVector>(ConvertS16ToF64Sse2Block, dst, src, count,
                                                     CountUnalignedHead<LayoutS16>(src, count),
                                                     gain / LayoutS16::kFullScale);
}
