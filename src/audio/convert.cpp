/*
 * Finds the function that converts one sample layout to another and runs it over a buffer. The
 * formats are reduced to layout codes, and the search tries the variants for this processor first
 * and the plain converters after them. The processor is asked at each search, and no choice is
 * stored here.
 */
#include "audio/convert.h"

#include "audio/converter_variants.h"
#include "audio/plain_converters.h"
#include "audio/sample_layouts.h"
#include "foundation/sysinfo.h"

namespace {

struct PlainConverter {
    SampleFormat dst;
    SampleFormat src;
    SampleConverterFn convert;
};

// The macro takes the source first, as the function names do, but the row starts with the
// destination. The pair F32, S16 gives the codes of S16 and F32 and then ConvertF32ToS16.
#define PLAIN_CONVERTER(Src, Dst) {Layout##Dst::kCode, Layout##Src::kCode, Convert##Src##To##Dst},
constexpr PlainConverter kPlainConverters[] = {FOR_EACH_CONVERTER_PAIR(PLAIN_CONVERTER)};

struct Variant {
    SampleFormat dst;
    SampleFormat src;
    // The row is used at this processor level and at those above it. The search stops at the first
    // row that fits, so a lower level listed earlier would hide a faster one.
    uint32_t lowestLevel;
    SampleConverterFn convert;
};

// A pair's best variant comes first.
constexpr Variant kVariants[] = {
    {SAMPLE_U8, SAMPLE_F32, CPU_LEVEL_SSE, ConvertF32ToU8Sse},
    {SAMPLE_U8, SAMPLE_F32, CPU_LEVEL_586, ConvertF32ToU8Fpu},
    {SAMPLE_U8, SAMPLE_F64, CPU_LEVEL_SSE2, ConvertF64ToU8Sse2},
    {SAMPLE_U8, SAMPLE_F64, CPU_LEVEL_586, ConvertF64ToU8Fpu},
    {SAMPLE_S16, SAMPLE_F32, CPU_LEVEL_SSE, ConvertF32ToS16Sse},
    {SAMPLE_S16, SAMPLE_F32, CPU_LEVEL_586, ConvertF32ToS16Fpu},
    {SAMPLE_S16, SAMPLE_F64, CPU_LEVEL_SSE2, ConvertF64ToS16Sse2},
    {SAMPLE_S16, SAMPLE_F64, CPU_LEVEL_586, ConvertF64ToS16Fpu},
    {SAMPLE_S24, SAMPLE_F32, CPU_LEVEL_SSE, ConvertF32ToS24Sse},
    {SAMPLE_S24, SAMPLE_F32, CPU_LEVEL_586, ConvertF32ToS24Fpu},
    {SAMPLE_S24, SAMPLE_F64, CPU_LEVEL_SSE2, ConvertF64ToS24Sse2},
    {SAMPLE_S24, SAMPLE_F64, CPU_LEVEL_586, ConvertF64ToS24Fpu},
    {SAMPLE_F32, SAMPLE_S16, CPU_LEVEL_SSE2, ConvertS16ToF32Sse2},
    {SAMPLE_F32, SAMPLE_S16, CPU_LEVEL_SSE, ConvertS16ToF32Sse},
};

}  // namespace

HRESULT ConvertSamples(const WAVEFORMATEX& dstFormat, void* dst, const WAVEFORMATEX& srcFormat, const void* src,
                       int32_t frames, float gain) {
    // Comes before the search, so no frames succeed even for a pair without a converter.
    if (frames == 0) return S_OK;
    const SampleConverterFn convert = FindSampleConverterForFormats(dstFormat, srcFormat);
    if (!convert) return E_NOTIMPL;

    int32_t count = 0;
    // A negative frame count becomes 0. The product must fit 32 bits: 1073741824 frames of stereo
    // would be 2147483648 samples, one too many.
    if (__builtin_mul_overflow(std::max(frames, 0), srcFormat.nChannels, &count)) return E_INVALIDARG;
    convert(dst, src, count, gain);
    return S_OK;
}

SampleConverterFn FindSampleConverter(SampleFormat dst, SampleFormat src) {
    // This pair is chosen by a feature bit and not by a level, so it has no row in the table.
    if (dst == SAMPLE_F64 && src == SAMPLE_S16)
        return GetCpuFeatures(CPU_SIMD_MASK) & CPU_SSE2 ? ConvertS16ToF64Sse2 : ConvertS16ToF64;
    for (const Variant& variant : kVariants)
        if (variant.dst == dst && variant.src == src && GetCpuFeatures(CPU_LEVEL_MASK) >= variant.lowestLevel)
            return variant.convert;
    for (const PlainConverter& plain : kPlainConverters)
        if (plain.dst == dst && plain.src == src) return plain.convert;
    return nullptr;
}

SampleConverterFn FindSampleConverterForFormats(const WAVEFORMATEX& dst, const WAVEFORMATEX& src) {
    return FindSampleConverter(GetSampleFormat(dst), GetSampleFormat(src));
}
