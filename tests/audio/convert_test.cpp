/*
 * Checks sample conversion in two stages. With the processor level at 0, every pair of formats is
 * held against a formula in double precision, and kRounding marks the pairs that round differently
 * or have no converter. The converters for particular processors then have to match the plain ones
 * byte for byte, so the first stage vouches for the second. ScopedCpuLevel sets the level that
 * FindSampleConverter goes by. The remaining tests cover the frame counts of ConvertSamples and
 * the rounding mode of the FPU.
 */
#include "audio/convert.h"

#include <gtest/gtest.h>

#include "audio/converter_variants.h"
#include "audio/fpu_control.h"
#include "audio/plain_converters.h"
#include "foundation/sysinfo.h"
#include "tests/audio/samples.h"
#include "tests/support/case_trace.h"

namespace {

using namespace test;

// Rows are destinations and columns sources, in the order of kAllFormats. At unit gain 'F' rounds down where the others
// truncate or lose nothing; '-' has no converter.
// clang-format off
constexpr const char* kRounding[] = {
    "..FFF..F...",
    "..FFF..F...",
    "...FF..F.F.",
    "....F......",
    "...........",
    "...........",
    "...........",
    "....F......",
    "....F..-..-",
    "....F..-..-",
    "...........",
};
// clang-format on

Samples SourceValues(SampleFormat code) {
    Samples values = ScaledTo(code, Noise(30));
    const double full = FullScaleOf(code);
    // Includes values beyond full scale, to meet the limits of integer destinations. -0x1p-16 is
    // half a step of S16, where rounding down gives -1 and truncation 0.
    if (IsFloat(code)) values.insert(values.end(), {0, 1, -1, 0x0.FFFFp0, -0x1p-16, 2.5, -2.5, 0x1p40, -0x1p40});
    if (!IsFloat(code)) values.insert(values.end(), {0, 1, -1, full - 1, -full});
    // The container has room for values beyond 24 bits, so these have to be brought back into
    // range.
    if (code == SAMPLE_S24_IN_32) values.insert(values.end(), {full * 3, -full * 3});
    return values;
}

double Expected(SampleFormat dst, SampleFormat src, bool roundsDown, double value, double gain) {
    const double srcFull = FullScaleOf(src);
    // At unit gain the same format is a plain copy, which even keeps values that are out of range.
    if (gain == 1 && dst == src) return value;
    if (gain == 1 && src == SAMPLE_S24_IN_32 && !IsFloat(dst)) value = std::clamp(value, -srcFull, srcFull - 1);
    double real = value / srcFull * gain;
    // For this one pair the gain is applied to the 32-bit integer, and the product is cut to a
    // whole number before it is narrowed.
    const bool gainAtSourceWidth = dst == SAMPLE_S16_BE && src == SAMPLE_S32;
    if (gainAtSourceWidth) real = std::trunc(value * gain) / srcFull;
    // Rounds down on the destination's grid: -1 in S32 is -1/65536 of a step in S16 and becomes
    // -1, where truncation would give 0. With other gains this applies only to the pair above.
    if (roundsDown && (gain == 1 || gainAtSourceWidth)) real = std::floor(real * FullScaleOf(dst)) / FullScaleOf(dst);
    return ScaledTo(dst, {real})[0];
}

void ExpectReferenceResults(SampleFormat dst, SampleFormat src, bool roundsDown, float gain) {
    const Samples values = SourceValues(src);
    Samples expected;
    for (const double value : values) expected.push_back(Expected(dst, src, roundsDown, value, gain));

    SampleBytes in = Encode(src, values);
    SampleBytes out(values.size() * GetSampleFormatBytes(dst));
    FindSampleConverter(dst, src)(out.data(), in.data(), values.size(), gain);
    EXPECT_EQ(Decode(dst, out), expected);

    // In place the buffer has to hold the wider of the two formats: from S16 to F64 each sample
    // grows from 2 to 8 bytes. The size is then cut to the output, so that Decode sees no leftover
    // input.
    in.resize(std::max(in.size(), out.size()));
    FindSampleConverter(dst, src)(in.data(), in.data(), values.size(), gain);
    in.resize(out.size());
    EXPECT_EQ(Decode(dst, in), expected) << "in place";
}

TEST(Convert, EveryPairFollowsTheReferenceFormula) {
    const ScopedCpuLevel plainOnly(0);
    int pairs = 0;
    for (size_t row = 0; row < std::size(kAllFormats); ++row) {
        for (size_t column = 0; column < std::size(kAllFormats); ++column) {
            const SampleFormat dst = kAllFormats[row];
            const SampleFormat src = kAllFormats[column];
            const CaseTrace traced(testing::Message() << std::hex << src << " to " << dst);
            ASSERT_EQ(FindSampleConverter(dst, src) == nullptr, kRounding[row][column] == '-');
            if (!FindSampleConverter(dst, src)) continue;
            ++pairs;
            for (const float gain : {1.0f, 0.375f, -2.5f, 0.0f})
                ExpectReferenceResults(dst, src, kRounding[row][column] == 'F', gain);
        }
    }
    // 11 times 11 pairs less the four marked '-'. It guards against a loop that quietly skips
    // pairs.
    EXPECT_EQ(pairs, 117);
}

TEST(Convert, CountsFramesAndRefusesWhatItCannotDo) {
    const WAVEFORMATEX stereo = FormatOf(SAMPLE_S16, 2);
    const WAVEFORMATEX floats = FormatOf(SAMPLE_F32, 1);
    const int16_t in[] = {-32768, 16384, 0, 8192, 1};
    std::vector<float> out(5, 9);
    // The count is in frames: 2 stereo frames make 4 samples, so the fifth output keeps its 9.
    EXPECT_EQ(ConvertSamples(floats, out.data(), stereo, in, 2, 1), S_OK);
    EXPECT_EQ(out, (std::vector<float>{-1, 0.5, 0, 0.25, 9}));

    // A count below 1 succeeds before pointers or formats matter. INT32_MAX frames of two channels
    // make more samples than an int32_t can count, and are refused.
    EXPECT_EQ(ConvertSamples(floats, nullptr, stereo, nullptr, -1, 1), S_OK);
    EXPECT_EQ(ConvertSamples(floats, nullptr, stereo, nullptr, INT32_MAX, 1), E_INVALIDARG);
    EXPECT_EQ(ConvertSamples(floats, nullptr, WAVEFORMATEX{}, nullptr, 0, 1), S_OK);
    EXPECT_EQ(ConvertSamples(floats, nullptr, WAVEFORMATEX{}, nullptr, 1, 1), E_NOTIMPL);
}

struct Variant {
    SampleFormat dst;
    SampleFormat src;
    SampleConverterFn plain;
    SampleConverterFn convert;
    // One digit for each level, so "56" means levels 5 and 6.
    std::string_view levels;  // Where the dispatcher picks it.
};

constexpr Variant kVariants[] = {
    {SAMPLE_U8, SAMPLE_F32, ConvertF32ToU8, ConvertF32ToU8Fpu, "234"},
    {SAMPLE_U8, SAMPLE_F32, ConvertF32ToU8, ConvertF32ToU8Sse, "56"},
    {SAMPLE_U8, SAMPLE_F64, ConvertF64ToU8, ConvertF64ToU8Fpu, "2345"},
    {SAMPLE_U8, SAMPLE_F64, ConvertF64ToU8, ConvertF64ToU8Sse2, "6"},
    {SAMPLE_S16, SAMPLE_F32, ConvertF32ToS16, ConvertF32ToS16Fpu, "234"},
    {SAMPLE_S16, SAMPLE_F32, ConvertF32ToS16, ConvertF32ToS16FpuCmov, ""},
    {SAMPLE_S16, SAMPLE_F32, ConvertF32ToS16, ConvertF32ToS16Sse, "56"},
    {SAMPLE_S16, SAMPLE_F64, ConvertF64ToS16, ConvertF64ToS16Fpu, "2345"},
    {SAMPLE_S16, SAMPLE_F64, ConvertF64ToS16, ConvertF64ToS16Sse2, "6"},
    {SAMPLE_S24, SAMPLE_F32, ConvertF32ToS24, ConvertF32ToS24Fpu, "234"},
    {SAMPLE_S24, SAMPLE_F32, ConvertF32ToS24, ConvertF32ToS24Sse, "56"},
    {SAMPLE_S24, SAMPLE_F64, ConvertF64ToS24, ConvertF64ToS24Fpu, "2345"},
    {SAMPLE_S24, SAMPLE_F64, ConvertF64ToS24, ConvertF64ToS24Sse2, "6"},
    {SAMPLE_F32, SAMPLE_S16, ConvertS16ToF32, ConvertS16ToF32Sse, "5"},
    {SAMPLE_F32, SAMPLE_S16, ConvertS16ToF32, ConvertS16ToF32Sse2, "6"},
    {SAMPLE_F64, SAMPLE_S16, ConvertS16ToF64, ConvertS16ToF64Sse2, "6"},
};

TEST(ConverterVariants, AreChosenByTheProcessorLevel) {
    for (uint32_t level = 0; level <= CPU_LEVEL_SSE2; ++level) {
        const ScopedCpuLevel cpu(level);
        for (const Variant& variant : kVariants)
            EXPECT_EQ(FindSampleConverter(variant.dst, variant.src) == variant.convert,
                      variant.levels.find('0' + level) != variant.levels.npos)
                << "row " << &variant - kVariants << ", level " << level;
    }
}

// Source and destination lie in one block, so that a write outside the destination shows too.
bool MatchesPlain(const Variant& variant, const SampleBytes& in, size_t srcAt, size_t dstAt, int32_t count,
                  float gain) {
    // 41 samples of up to 8 bytes, from an offset of at most 15, end before the output half at
    // 512.
    alignas(16) uint8_t blocks[2][1024];
    for (auto& block : blocks) {
        std::memset(block, 0x55, sizeof block);
        std::memcpy(block + srcAt, in.data(), in.size());
    }
    variant.plain(blocks[0] + dstAt, blocks[0] + srcAt, count, gain);
    variant.convert(blocks[1] + dstAt, blocks[1] + srcAt, count, gain);
    return std::memcmp(blocks[0], blocks[1], sizeof blocks[0]) == 0;
}

TEST(ConverterVariants, EqualThePlainConverterAtEveryAlignmentAndInPlace) {
    for (const Variant& variant : kVariants) {
        Samples values = SourceValues(variant.src);
        values.resize(41);
        // Set three places apart, they fall on each position in a group of four: 0, 3, 6 and 9 are
        // positions 0, 3, 2 and 1.
        const double extremes[] = {1e10, -1e10, 3e38, -3e38, 1, -1, 65536, -65536, 256};
        if (IsFloat(variant.src))
            for (size_t index = 0; index < std::size(extremes); ++index) values[index * 3] = extremes[index];
        const SampleBytes in = Encode(variant.src, values);

        for (size_t offset = 0; offset < 16; ++offset) {
            for (int32_t count = -1; count <= 40; ++count) {
                const float gain = count % 3 ? 1.0f : -0.5f;
                // The destinations are the source itself, an aligned address and a shifted one. As
                // 3 and 16 have no common factor, offset * 3 % 16 goes through all 16 alignments.
                for (const size_t dstAt : {offset, size_t{512}, 512 + offset * 3 % 16})
                    ASSERT_TRUE(MatchesPlain(variant, in, offset, dstAt, count, gain))
                        << "row " << &variant - kVariants << ", from " << offset << " to " << dstAt << ", count "
                        << count;
            }
        }
        // Truncation left on would give 1, and MMX state left behind INT32_MIN.
        EXPECT_EQ(RoundWithFpu(1.75), 2);
    }
}

TEST(FpuControl, TruncatesUntilRestored) {
    // The returned word is the state from before the call and has to be handed back, or later
    // rounding in the same thread would go on truncating.
    const uint32_t word = SetFpuTruncation();
    EXPECT_EQ(RoundWithFpu(-1.75), -1);
    RestoreFpuControl(word);
    EXPECT_EQ(RoundWithFpu(-1.75), -2);
}

}  // namespace
