/*
 * Checks the operations that fold, spread, copy and silence channels. Most tests state their
 * samples as plain numbers, and After encodes them in a format, runs the operation on the bytes
 * and decodes the whole buffer, so that one expectation serves many formats and a write past the
 * requested frames shows as well. The stereo tests compare raw bytes instead, at several processor
 * levels set by ScopedCpuLevel.
 */
#include "audio/channels.h"

#include <gtest/gtest.h>

#include "audio/mixing.h"
#include "audio/stereo.h"
#include "foundation/sysinfo.h"
#include "tests/audio/samples.h"
#include "tests/support/case_trace.h"

#include <span>
#include <vector>

namespace {

using namespace test;

// The buffer after an operation that must succeed.
template <class Operation>
Samples After(SampleFormat code, const Samples& before, Operation operation) {
    // The operation gets the only copy of the bytes, so a lambda that passes `at` as source and
    // destination tests the work in place.
    SampleBytes bytes = Encode(code, before);
    EXPECT_EQ(operation(bytes.data()), S_OK) << code;
    return Decode(code, bytes);
}

// MixChannels to one channel gives the average, and MixChannelsViaFloat the sum held to the
// format's range: 20000 + 20000 ends at 32767. Averages of signed integers are cut towards zero,
// so -3 and 0 give -1. U8 is cut on its unsigned bytes: -128 and -127 are the bytes 0 and 1, whose
// average is 0, or -128 again.
TEST(Mixing, FoldsIntoTheAverageOrTheSum) {
    const struct {
        SampleFormat code;
        Samples frame;
        double average;
        double sum;
    } cases[] = {
        {SAMPLE_F32, {0.5, -0.25}, 0.125, 0.25},
        {SAMPLE_F64, {1, 2, 3, 4, 5}, 3, 15},
        {SAMPLE_S16, {20000, 20000}, 20000, 32767},
        {SAMPLE_S16, {-32768, 32767}, 0, -1},
        {SAMPLE_S16_BE, {-3, 0}, -1, -3},
        {SAMPLE_U8, {-128, -127}, -128, -128},
        {SAMPLE_U8, {127, 127}, 127, 127},
        {SAMPLE_S8, {-128, -127}, -127, -128},
        {SAMPLE_S24, {8388607, 8388607, 2}, 5592405, 8388607},
        {SAMPLE_S24_BE, {-70000, 1}, -34999, -69999},
        {SAMPLE_S32, {INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX},
        {SAMPLE_S32_BE, {INT32_MIN, -2}, -1073741825, INT32_MIN},
    };
    for (const auto& [code, frame, average, sum] : cases) {
        const WAVEFORMATEX format = FormatOf(code, frame.size());
        // The first frame is all zeros and the second holds the case. For {20000, 20000} the
        // buffer 0, 0, 20000, 20000 has to become 0, 20000, 20000, 20000: two mono samples are
        // written, and what lies behind them stays.
        Samples twoFrames(frame.size());
        twoFrames.insert(twoFrames.end(), frame.begin(), frame.end());
        for (const auto& [mix, folded] : {std::pair{&MixChannels, average}, {&MixChannelsViaFloat, sum}}) {
            Samples expected = twoFrames;
            expected[1] = folded;
            EXPECT_EQ(After(code, twoFrames, [&](void* at) { return mix(at, 1, at, format, 2); }), expected) << code;
        }
    }
}

TEST(Mixing, FoldsAnExtensibleRecord) {
    // The format tag only says "extensible" here, so the sample type has to come from the record's
    // sub-format. The second sample keeps its 20, as one mono frame fills just the first place.
    const WAVEFORMATEXTENSIBLE record = StereoRecord(WAVE_FORMAT_EXTENSIBLE, 16, WAVE_FORMAT_PCM);
    EXPECT_EQ(After(SAMPLE_S16, {10, 20}, [&](void* at) { return MixChannels(at, 1, at, record.Format, 1); }),
              (Samples{15, 20}));
}

// Each speaker is a power of two, so that a side's value shows which speakers reached it and with what weight.
TEST(Mixing, FoldsSpeakersIntoStereoByTheirPlaces) {
    // The square root of one half, the weight at which a centre, back or side channel enters a
    // side.
    constexpr double kSide = 0.70710678118654752;
    // Each side is divided by the sum of its weights, which keeps a full-scale frame within range:
    // 1 and 4 on the left of quad give (1 + 2.828) / 1.707, about 2.243. The low-frequency channel
    // reaches neither side, so no 8 appears in the 5.1 rows. The 8 in the row of seven channels is
    // the back centre, 16 at half weight.
    const struct {
        uint32_t mask;
        std::vector<float> frame;
        double left, right;
    } cases[] = {
        // Front left, right, centre, low frequency, back left and right: as ffmpeg folds 5.1.
        {0x3F,
         {1, 2, 4, 8, 16, 32},
         (1 + 4 * kSide + 16 * kSide) / (1 + 2 * kSide),
         (2 + 4 * kSide + 32 * kSide) / (1 + 2 * kSide)},
        // Plain records and a mask of 0 take the speakers that the count usually stands for: 5.1 for six,
        // quad for four, 6.1 with its back centre at half on each side for seven.
        {0,
         {1, 2, 4, 8, 16, 32},
         (1 + 4 * kSide + 16 * kSide) / (1 + 2 * kSide),
         (2 + 4 * kSide + 32 * kSide) / (1 + 2 * kSide)},
        {0, {1, 2, 4, 8}, (1 + 4 * kSide) / (1 + kSide), (2 + 8 * kSide) / (1 + kSide)},
        {0,
         {1, 2, 4, 8, 16, 32, 64},
         (1 + 4 * kSide + 8 + 32 * kSide) / (1 + 2 * kSide + 0.5),
         (2 + 4 * kSide + 8 + 64 * kSide) / (1 + 2 * kSide + 0.5)},
        // Front and side pairs, whose bits have a gap.
        {0x603, {1, 2, 4, 8}, (1 + 4 * kSide) / (1 + kSide), (2 + 8 * kSide) / (1 + kSide)},
        // A channel that the mask doesn't name is heard on both sides as a centre one.
        {0x3, {1, 2, 4}, (1 + 4 * kSide) / (1 + kSide), (2 + 4 * kSide) / (1 + kSide)},
    };
    for (const auto& [mask, frame, left, right] : cases) {
        const CaseTrace traced(mask, " with ", frame.size(), " channels");
        std::vector<float> buffer = frame;
        buffer.insert(buffer.end(), frame.begin(), frame.end());
        // The second frame is the first one negated, which tells the two apart. With three
        // channels its result goes to places 2 and 3 while its source starts at 3, so a fold in
        // place has to read a frame before it writes the result.
        for (float& sample : std::span(buffer).subspan(frame.size())) sample = -sample;
        ASSERT_EQ(FoldToStereo(buffer.data(), buffer.data(), frame.size(), mask, 2), S_OK);
        EXPECT_NEAR(buffer[0], left, 1e-5);
        EXPECT_NEAR(buffer[1], right, 1e-5);
        EXPECT_NEAR(buffer[2], -left, 1e-5);
        EXPECT_NEAR(buffer[3], -right, 1e-5);
    }
    // A full-scale frame stays within full scale.
    std::vector<float> loud(8, 1.0f);
    ASSERT_EQ(FoldToStereo(loud.data(), loud.data(), 8, 0, 1), S_OK);
    EXPECT_LE(loud[0], 1.0f);
    EXPECT_LE(loud[1], 1.0f);
    // Two channels are stereo already, and FoldToStereo refuses them instead of copying.
    float two[] = {1, 2};
    EXPECT_EQ(FoldToStereo(two, two, 2, 0, 1), E_FAIL);
}

TEST(Mixing, AveragesIntoEveryChannel) {
    // Averages of signed integers are cut towards zero, -1.5 to -1. For U8 the bytes 125 and 128
    // average to 126, which stands for -2. The last row needs a sum wider than 32 bits.
    const std::tuple<SampleFormat, double, double, double> cases[] = {{SAMPLE_U8, -3, 0, -2},
                                                                      {SAMPLE_S16, -3, 0, -1},
                                                                      {SAMPLE_S24, -3, 0, -1},
                                                                      {SAMPLE_F32, -3, 0, -1.5},
                                                                      {SAMPLE_S32, INT32_MAX, INT32_MAX, INT32_MAX}};
    for (const auto& [code, left, right, average] : cases)
        EXPECT_EQ(
            After(code, {2, 4, left, right}, [&](void* at) { return AverageChannels(at, at, FormatOf(code, 2), 2); }),
            (Samples{3, 3, average, average}));
}

TEST(Channels, SpreadInPlaceInEveryFormat) {
    for (const SampleFormat code : kAllFormats) {
        const WAVEFORMATEX mono = FormatOf(code, 1);
        const WAVEFORMATEX three = FormatOf(code, 3);
        // Taken as mono, only 1 and -2 are input, and their spread fills all six places. The first
        // output frame covers place 1, where -2 lies, so the operation has to save it from being
        // overwritten.
        const Samples before = {1, -2, 3, 4, -5, 6};
        const Samples spread = {1, 1, 1, -2, -2, -2};
        EXPECT_EQ(After(code, before, [&](void* at) { return MixChannels(at, 3, at, mono, 2); }), spread);
        EXPECT_EQ(After(code, before, [&](void* at) { return SpreadChannelStrided(at, three, at, mono, 0, 2); }),
                  spread);
        // Takes channel 1 of each frame of three, -2 and -5, into frames of two. Four places are
        // written, and the last two keep -5 and 6.
        EXPECT_EQ(
            After(code, before, [&](void* at) { return SpreadChannelStrided(at, FormatOf(code, 2), at, three, 1, 2); }),
            (Samples{-2, -2, -5, -5, -5, 6}));
    }
}

TEST(Channels, TouchOnlyTheChannelsNamed) {
    for (const SampleFormat code : {SAMPLE_U8, SAMPLE_S16, SAMPLE_S24, SAMPLE_S32, SAMPLE_F32}) {
        const WAVEFORMATEX format = FormatOf(code, 3);
        const WAVEFORMATEX mono = FormatOf(code, 1);
        const Samples before = {1, -2, 3, 4, -5, 6};
        // The source shares no value with `before`, so each expected number shows which buffer it
        // came from.
        const SampleBytes other = Encode(code, {-7, 8, 9, 10, -11, 12});
        const void* src = other.data();
        // ZeroChannel writes zero bytes, and in U8 a zero byte is the lowest value, not the
        // middle.
        const double zero = code == SAMPLE_U8 ? -128 : 0;
        const auto expect = [&](const Samples& after, auto operation) {
            EXPECT_EQ(After(code, before, operation), after) << code;
        };

        expect({1, zero, 3, 4, zero, 6}, [&](void* at) { return ZeroChannel(at, format, 1, 2); });
        expect({3, -2, 3, 6, -5, 6}, [&](void* at) { return CopyChannel(at, format, 2, 0, 2); });
        // With three channels a swap concerns the first two and steps over the third.
        expect({-2, 1, 3, -5, 4, 6}, [&](void* at) { return SwapStereoChannels(at, format, 2); });
        expect({8, -7, 3, -11, 10, 6}, [&](void* at) { return SwapStereoChannelsCopy(at, src, format, 2); });
        // SpreadChannel takes the source's format before the destination's; SpreadChannelStrided
        // has them the other way round.
        expect({8, 8, -11, -11, -5, 6},
               [&](void* at) { return SpreadChannel(at, src, format, FormatOf(code, 2), 1, 2); });
        expect({9, 12, 3, 4, -5, 6}, [&](void* at) { return ExtractChannel(at, 2, src, format, 2); });
        // A mono source is copied sample by sample, and so is a whole frame in the next call,
        // where the channel counts are equal.
        expect({-7, 8, 3, 4, -5, 6}, [&](void* at) { return ExtractChannel(at, 0, src, mono, 2); });
        expect({-7, 8, 9, 4, -5, 6}, [&](void* at) { return MixChannels(at, 3, src, format, 1); });
        // These three calls change nothing and still report success: zeroing a mono buffer,
        // spreading into a mono one, and a negative frame count.
        expect(before, [&](void* at) { return ZeroChannel(at, mono, 0, 2); });
        expect(before, [&](void* at) { return SpreadChannel(at, src, format, mono, 1, 2); });
        expect(before, [&](void* at) { return MixChannels(at, 1, src, format, -1); });
    }
}

// Silence is the value 0 in every format, U8 included, unlike the zero bytes of ZeroChannel.
TEST(Channels, SilenceOneChannelInEveryFormat) {
    for (const SampleFormat code : kAllFormats) {
        WAVEFORMATEX format = FormatOf(code, 2);
        // Only the bit count changes. The block size stays as FormatOf set it, so the record
        // describes 24 bits in a wider container.
        if (code == SAMPLE_S24_IN_32) format.wBitsPerSample = 24;
        EXPECT_EQ(After(code, {-1, -2, -3, -4}, [&](void* at) { return SilenceChannel(format, at, 1, 2); }),
                  (Samples{-1, 0, -3, 0}))
            << code;
    }
}

TEST(Channels, RefuseWhatTheyCannotDo) {
    const WAVEFORMATEX stereo = FormatOf(SAMPLE_S16, 2);
    WAVEFORMATEXTENSIBLE extensible{};
    MakeWaveFormat(&extensible.Format, WAVE_FORMAT_EXTENSIBLE, 44100, 16, 2);
    uint8_t at[32] = {};
    // MixChannels takes neither two channels to three nor three to two; the cases above that
    // succeed go to one channel, from one channel, or between equal counts.
    EXPECT_EQ(MixChannels(at, 3, at, stereo, 1), E_FAIL);
    EXPECT_EQ(MixChannels(at, 2, at, FormatOf(SAMPLE_S16, 3), 1), E_FAIL);
    EXPECT_EQ(MixChannels(at, 1, at, FormatOf(SAMPLE_S24_IN_32, 2), 1), E_FAIL);
    EXPECT_EQ(AverageChannels(at, at, FormatOf(SAMPLE_F64, 2), 1), E_FAIL);
    EXPECT_EQ(SwapStereoChannels(at, FormatOf(SAMPLE_S16_BE, 2), 1), E_FAIL);
    // Channels count from 0, so 2 lies just past the end of a stereo frame.
    EXPECT_EQ(SilenceChannel(stereo, at, 2, 1), E_FAIL);
    EXPECT_EQ(SilenceChannel(extensible.Format, at, 0, 1), E_FAIL);
    // Source and destination have to agree in their sample format, byte order included.
    EXPECT_EQ(SpreadChannelStrided(at, FormatOf(SAMPLE_S16_BE, 2), at, stereo, 0, 1), E_INVALIDARG);
    EXPECT_EQ(SplitStereo(at, at, at, SAMPLE_S24, 1), E_NOTIMPL);
    EXPECT_EQ(JoinStereo(at, at, at, SAMPLE_S8, 1), E_NOTIMPL);

    // A record without channels has to be refused on either side, even when the other record is
    // valid.
    const WAVEFORMATEX none = FormatOf(SAMPLE_S16, 0);
    for (const HRESULT status :
         {MixChannels(at, 1, at, none, 1), MixChannelsViaFloat(at, 1, at, none, 1), AverageChannels(at, at, none, 1),
          SilenceChannel(none, at, 0, 1), ZeroChannel(at, none, 0, 1), CopyChannel(at, none, 0, 1, 1),
          SwapStereoChannels(at, none, 1), SpreadChannel(at, at, none, stereo, 0, 1),
          SpreadChannel(at, at, stereo, none, 0, 1), SpreadChannelStrided(at, stereo, at, none, 0, 1),
          ExtractChannel(at, 0, at, none, 1)})
        EXPECT_EQ(status, E_INVALIDARG);
}

// Only the right channel is shifted by `offset`, which puts the two outputs at different
// alignments. It is checked through the join, where a wrong right sample would show.
void ExpectSplitAndJoin(SampleFormat code, size_t offset, size_t frames) {
    const size_t width = GetSampleFormatBytes(code);
    alignas(16) uint8_t stereo[320], left[160] = {}, right[160] = {}, joined[320] = {};
    // Bytes run from 1 to 251 and are never 0, so an untouched byte can't pass for a copied one.
    for (size_t at = 0; at < sizeof stereo; ++at) stereo[at] = at % 251 + 1;
    ASSERT_EQ(SplitStereo(left, right + offset, stereo, code, frames), S_OK);
    ASSERT_EQ(JoinStereo(joined, left, right + offset, code, frames), S_OK);
    // Byte `at` of the left channel has at / width right samples before it in the stereo data: at
    // a width of 2, byte 5 comes from 5 + 2 * 2 = 9. Bytes beyond the frames have to stay 0.
    for (size_t at = 0; at < sizeof left; ++at)
        ASSERT_EQ(left[at], at < frames * width ? stereo[at + at / width * width] : 0);
    for (size_t at = 0; at < sizeof joined; ++at) ASSERT_EQ(joined[at], at < 2 * frames * width ? stereo[at] : 0);
}

TEST(Stereo, SplitsAndJoinsOnEveryProcessor) {
    for (const uint32_t level : {CPU_LEVEL_P6, CPU_LEVEL_MMX, CPU_LEVEL_SSE}) {
        const ScopedCpuLevel cpu(level);
        for (const SampleFormat code : {SAMPLE_U8, SAMPLE_S16, SAMPLE_S32, SAMPLE_F32, SAMPLE_F64, SAMPLE_S24_IN_32}) {
            const CaseTrace traced(testing::Message() << "level " << level << ", format " << code);
            // At 19 frames some are left over after blocks of any even size, and at 0 nothing may
            // be written.
            for (const size_t offset : {0, 4})
                for (const size_t frames : {0, 1, 8, 19}) ExpectSplitAndJoin(code, offset, frames);
        }
    }
}

}  // namespace
