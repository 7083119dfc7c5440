/*
 * Runs streams through the resampler and checks their length, pitch, level and exact values, then
 * what survives a change of settings in mid-stream. RunBlock makes one call on encoded bytes, and
 * RunStream repeats it until the tail has come out. A resampler remembers its position and history
 * between calls, so consecutive calls on one object continue a single stream. An empty input marks
 * the end of the stream and brings out the tail. Samples are interleaved doubles here, while the
 * resampler counts in frames.
 */
#include "audio/resampler.h"

#include <gtest/gtest.h>

#include "audio/resampler_state.h"
#include "tests/audio/samples.h"
#include "tests/support/case_trace.h"

#include <numbers>

namespace {

using namespace test;

constexpr ResamplerFlags kMethods[] = {RESAMPLE_LINEAR, RESAMPLE_CUBIC, RESAMPLE_SINC};
constexpr double kInexactUp = std::numbers::sqrt2;
constexpr double kInexactDown = 1 / std::numbers::pi;

UniqueResampler Made(SampleFormat format, int32_t channels, double ratio, ResamplerFlags flags) {
    UniqueResampler resampler;
    EXPECT_EQ(CreateResampler(resampler, format, channels, ratio, flags), S_OK);
    return resampler;
}

struct Block {
    Samples out;
    // Counted in frames, while out holds one sample per channel and frame.
    uint32_t consumed = 0;
};

Block RunBlock(Resampler& resampler, const Samples& in, uint32_t outFrames, bool inPlace = false) {
    const size_t frameBytes = GetSampleFormatBytes(resampler.format) * resampler.channels;
    const SampleBytes original = Encode(resampler.format, in);
    SampleBytes source = original;
    SampleBytes out = inPlace ? source : SampleBytes{};
    // In place, one buffer has to hold the larger of input and output: 7 frames in and 20 out need
    // room for 20.
    out.resize(std::max(out.size(), outFrames * frameBytes));
    uint32_t produced = 0;
    uint32_t consumed = 0;
    EXPECT_EQ(RunResampler(resampler, out.data(), outFrames, &produced, inPlace ? out.data() : source.data(),
                           source.size() / frameBytes, &consumed),
              S_OK);
    EXPECT_EQ(source, original);
    out.resize(produced * frameBytes);
    return {Decode(resampler.format, out), consumed};
}

// The whole stream, to the end of its tail.
Samples RunStream(Resampler& resampler, const Samples& in, uint32_t inBlock = 10000, uint32_t outBlock = 10000,
                  bool inPlace = false) {
    Samples out;
    size_t at = 0;
    for (int call = 0; call < 10000; ++call) {
        const size_t end = std::min(in.size(), at + inBlock * resampler.channels);
        const Block block = RunBlock(resampler, {in.begin() + at, in.begin() + end}, outBlock, inPlace);
        // The input had run out before this call, so the call got no frames and was draining the
        // tail; no output then means the end. An empty block while input is left just means that
        // more is needed.
        if (at == in.size() && block.out.empty()) return out;
        out.insert(out.end(), block.out.begin(), block.out.end());
        at += block.consumed * resampler.channels;
    }
    ADD_FAILURE() << "The stream doesn't end.";
    return out;
}

double Distance(const Samples& a, const Samples& b) {
    if (a.size() != b.size()) return HUGE_VAL;
    double distance = 0;
    for (size_t at = 0; at < a.size(); ++at) distance += std::abs(a[at] - b[at]);
    return distance;
}

TEST(Resampler, BlocksOfAnySizeEqualOneCall) {
    const Samples in = Noise(2 * 60);
    for (const ResamplerFlags method : kMethods) {
        for (const double ratio : {44100 / 48000.0, 44100 / 8000.0, 1 / 3.0, 1 / 24.0, 0.3, kInexactUp, kInexactDown}) {
            for (const ResamplerFlags flags : {method, method | RESAMPLE_FILTER_ORDER8}) {
                const CaseTrace traced(testing::Message() << "flags " << flags << ", ratio " << ratio);
                const Samples whole = RunStream(*Made(SAMPLE_F64, 2, ratio, flags), in);
                EXPECT_NEAR(whole.size() / 2, 60 * ratio, 1);
                for (const auto& [inBlock, outBlock, inPlace] :
                     {std::tuple{1, 50, false}, {50, 1, false}, {7, 7, true}, {3, 2, false}}) {
                    const UniqueResampler resampler = Made(SAMPLE_F64, 2, ratio, flags);
                    EXPECT_LT(Distance(RunStream(*resampler, in, inBlock, outBlock, inPlace), whole), 1e-7)
                        << inBlock << " into " << outBlock;
                    EXPECT_EQ(GetResamplerInputTotal(*resampler), 60u);
                    EXPECT_EQ(GetResamplerOutputTotal(*resampler), whole.size() / 2);
                }
            }
        }
    }
}

TEST(Resampler, AsksForExactlyTheInputItNeeds) {
    for (const ResamplerFlags method : kMethods) {
        for (const double ratio : {0.3, 2.5, kInexactUp, kInexactDown}) {
            const UniqueResampler resampler = Made(SAMPLE_F64, 1, ratio, method);
            EXPECT_EQ(GetResamplerInputNeeded(*resampler, 0), 0u);
            for (const uint32_t frames : {1, 5, 1, 2, 9}) {
                const uint32_t needed = GetResamplerInputNeeded(*resampler, frames);
                // One frame less than asked for must fall short, and a single further frame must
                // then complete the output. A need of 1 is kept out of this, because the shorter
                // call would get no input and so end the stream.
                if (needed > 1) {
                    const Block tooShort = RunBlock(*resampler, Noise(needed - 1), frames);
                    ASSERT_LT(tooShort.out.size(), frames);
                    EXPECT_EQ(RunBlock(*resampler, {1}, frames - tooShort.out.size()).out.size(),
                              frames - tooShort.out.size());
                } else {
                    EXPECT_EQ(RunBlock(*resampler, Noise(needed), frames).out.size(), frames);
                }
            }
        }
    }
}

// The level of one frequency in the left channel at 44100 Hz, past the onset. Multiples of 100 Hz have whole periods
// there.
double LevelAt(const Samples& stereo, double hertz) {
    // Correlates with a cosine and a sine over 441 frames, which is 10 ms or one period of 100 Hz,
    // so other multiples of 100 Hz cancel out. A sine of amplitude A gives a sum of A * 441 / 2,
    // which the final scaling undoes.
    Samples sums(2);
    for (size_t frame = 100; frame < 541; ++frame) {
        const double angle = 2 * std::numbers::pi * hertz * frame / 44100;
        sums[0] += stereo.at(2 * frame) * std::cos(angle);
        sums[1] += stereo.at(2 * frame) * std::sin(angle);
    }
    return std::hypot(sums[0], sums[1]) * 2 / 441;
}

// At 88200 Hz, 1100 frames still make 550 at 44100 Hz, enough for the 541 that LevelAt needs. The
// right channel is silent.
Samples LeftSine(double hertz, double rate) {
    Samples stereo(2 * 1100);
    for (size_t frame = 0; frame < 1100; ++frame)
        stereo[2 * frame] = 0.5 * std::sin(2 * std::numbers::pi * hertz * frame / rate);
    return stereo;
}

TEST(Resampler, ASineKeepsItsPitchLevelAndChannel) {
    for (const double rate : {48000, 22050}) {
        for (const ResamplerFlags method : kMethods) {
            for (const SampleFormat format : {SAMPLE_F32, SAMPLE_S16_BE, SAMPLE_S32}) {
                const CaseTrace traced(testing::Message() << rate << " Hz, method " << method << ", format " << format);
                const UniqueResampler resampler = Made(format, 2, 44100 / rate, method | RESAMPLE_FILTER_ORDER8);
                const Samples out = RunBlock(*resampler, ScaledTo(format, LeftSine(1000, rate)), 541).out;
                EXPECT_NEAR(LevelAt(out, 1000) / FullScaleOf(format), 0.5, 0.005);
                EXPECT_LT(LevelAt(out, 1100) / FullScaleOf(format), 0.001);
                // The last sample belongs to the right channel, so the left one must not have
                // leaked into it.
                EXPECT_EQ(out.back(), 0);
            }
        }
    }
}

TEST(Resampler, TheFilterTakesOutAliasesAndImages) {
    // Going down, 34100 Hz is above the new limit of 22050 Hz and folds to 44100 - 34100 = 10000
    // Hz. Going up, 4700 Hz leaves an image at 14700 - 4700 = 10000 Hz.
    for (const auto& [rate, tone, artefact] : {std::tuple{88200.0, 34100, 10000}, {14700.0, 4700, 10000}}) {
        const auto level = [&](ResamplerFlags filter) {
            return LevelAt(
                RunStream(*Made(SAMPLE_F32, 2, 44100 / rate, RESAMPLE_LINEAR | filter), LeftSine(tone, rate)),
                artefact);
        };
        EXPECT_GT(level(0), 0.05);
        EXPECT_LT(level(RESAMPLE_FILTER_ORDER4), level(0) / 5);
        EXPECT_LT(level(RESAMPLE_FILTER_ORDER8), level(RESAMPLE_FILTER_ORDER4) / 5);
        EXPECT_LT(level(RESAMPLE_FILTER_ORDER11), level(RESAMPLE_FILTER_ORDER8) / 3);
    }
}

TEST(Resampler, LinearTruncatesIntegersAndFadesToSilence) {
    // At ratio 2 every other output is the midpoint of two inputs, and the last input is averaged
    // with silence. Fractions are cut towards zero, so -3 and -2 give -2. U8 does this on the raw
    // byte, where silence is 128: bytes 10 and 11 give 10, or -118, and 11 with 128 gives 69, or
    // -59.
    const std::tuple<SampleFormat, Samples, Samples> cases[] = {
        {SAMPLE_U8, {-118, -117}, {-118, -118, -117, -59}},
        {SAMPLE_S16, {-3, -2}, {-3, -2, -2, -1}},
        {SAMPLE_S32, {INT32_MAX, INT32_MIN}, {INT32_MAX, 0, INT32_MIN, INT32_MIN / 2}},
        {SAMPLE_S24_IN_32, {8388607, 8}, {8388607, 4194307, 8, 4}},
        {SAMPLE_F32, {1, 2}, {1, 1.5, 2, 1}},
    };
    for (const auto& [format, in, out] : cases)
        EXPECT_EQ(RunStream(*Made(format, 1, 2, RESAMPLE_LINEAR), in, 1), out) << format;
}

TEST(Resampler, WholeRatiosPickFramesWhateverTheMethod) {
    const Samples ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Positions 0, 3 and 6 fall on input frames, so nothing is blended. Input is consumed up to
    // frame 6 and not beyond, hence 7 frames.
    const Block picked = RunBlock(*Made(SAMPLE_F32, 1, 1 / 3.0, RESAMPLE_CUBIC), ramp, 3);
    EXPECT_EQ(picked.out, (Samples{0, 3, 6}));
    EXPECT_EQ(picked.consumed, 7u);
    // A ratio of 1 copies frames, so it works even for S24, which can't run at a ratio of 2.
    EXPECT_EQ(RunBlock(*Made(SAMPLE_S24, 3, 1, RESAMPLE_FILTER_ORDER8), ramp, 2).out, (Samples{0, 1, 2, 3, 4, 5}));
}

TEST(Resampler, CubicAndSincAnswerAnImpulseWithTheirKernels) {
    // At ratio 2 the even outputs land on input frames and the odd ones read the kernel at
    // distances of 0.5, 1.5 and 2.5 frames. For cubic these are 23/48, 1/48 and 0.
    const Samples impulse = {1, 0, 0};
    EXPECT_LT(Distance(RunStream(*Made(SAMPLE_F64, 1, 2, RESAMPLE_CUBIC), impulse), {1, 23 / 48.0, 0, 1 / 48.0, 0, 0}),
              1e-12);
    for (const ResamplerFlags flags : {RESAMPLE_SINC, RESAMPLE_SINC | RESAMPLE_NO_SIMD})
        EXPECT_LT(
            Distance(RunStream(*Made(SAMPLE_F64, 1, 2, flags), impulse), {1, 0.631257, 0, -0.196607, 0, 0.102866}),
            1e-4);

    const auto sinc = [](ResamplerFlags flags) {
        return RunStream(*Made(SAMPLE_F64, 2, kInexactUp, RESAMPLE_SINC | flags), Noise(80));
    };
    EXPECT_LT(Distance(sinc(0), sinc(RESAMPLE_NO_SIMD)), 1e-11);
}

TEST(Resampler, AllocatesNothingOnceItsBuffersHaveGrown) {
    const UniqueResampler resampler = Made(SAMPLE_S16, 2, 0.7, RESAMPLE_LINEAR | RESAMPLE_FILTER_ORDER8);
    const auto buffers = [&] {
        return std::tuple(resampler->inWork.data(), resampler->inWork.size(), resampler->outWork.data(),
                          resampler->outWork.size());
    };
    // The first and largest block grows the work buffers; the smaller ones after it must find the
    // same memory at the same size.
    RunBlock(*resampler, Samples(200), 100);
    const auto grown = buffers();
    for (const uint32_t frames : {10, 100, 60}) {
        RunBlock(*resampler, Samples(2 * frames), frames);
        EXPECT_EQ(buffers(), grown);
    }

    // Frames of eight bytes: in 32 bits these counts would need 8 bytes in all.
    int16_t frame[2] = {};
    // Both calls must fail before they touch the buffer, which has room for a single frame. The
    // resampler stays usable, as the call after them shows.
    EXPECT_EQ(RunResampler(*resampler, frame, 0x20000001, nullptr, frame, 1, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(RunResampler(*resampler, frame, 0x20000001, nullptr, frame, 0x20000001, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(RunBlock(*resampler, Samples(200), 10).out.size(), 20u);
}

TEST(Resampler, RefusesWhatItCannotDo) {
    UniqueResampler resampler;
    for (const double ratio : {0.0, -1.0, 1e-300, double{NAN}, HUGE_VAL})
        EXPECT_EQ(CreateResampler(resampler, SAMPLE_F32, 1, ratio, RESAMPLE_LINEAR), E_INVALIDARG);
    EXPECT_EQ(CreateResampler(resampler, SAMPLE_UNKNOWN_16, 1, 2, RESAMPLE_LINEAR), E_INVALIDARG);
    EXPECT_EQ(CreateResampler(resampler, SAMPLE_F32, 3, 2, RESAMPLE_CUBIC), E_INVALIDARG);
    EXPECT_EQ(CreateResampler(resampler, SAMPLE_F32, 0, 2, RESAMPLE_SINC), E_INVALIDARG);
    EXPECT_EQ(CreateResamplerForRates(resampler, SAMPLE_F32, 1, 0, 44100, RESAMPLE_LINEAR), E_INVALIDARG);
    EXPECT_FALSE(resampler);

    float frames[4] = {};
    EXPECT_EQ(RunResampler(*Made(SAMPLE_S24, 1, 2, RESAMPLE_LINEAR), frames, 1, nullptr, frames, 1, nullptr),
              E_NOTIMPL);
    EXPECT_EQ(RunResampler(*Made(SAMPLE_F32, 1, 2, 3), frames, 1, nullptr, frames, 1, nullptr), E_NOTIMPL);
    EXPECT_EQ(RunBlock(*Made(SAMPLE_F32, 3, 2, RESAMPLE_LINEAR), Samples(6), 2).consumed, 0u);
}

TEST(ResamplerReconfiguration, KeepsRatiosExactWhereItCan) {
    UniqueResampler resampler;
    const auto terms = [&] { return std::pair(resampler->ratio.num, resampler->ratio.den); };
    ASSERT_EQ(CreateResamplerForRates(resampler, SAMPLE_F32, 1, 37800, 32000, RESAMPLE_LINEAR), S_OK);
    EXPECT_EQ(terms(), std::pair(32000, 37800));
    // A rate of 0 keeps the present one, so 37800 stays the denominator.
    ASSERT_EQ(ReconfigureResamplerForRates(resampler, SAMPLE_NONE, 0, 0, 8000, 0, false), S_OK);
    EXPECT_EQ(terms(), std::pair(8000, 37800));
    for (const auto& [ratio, num, den] :
         {std::tuple{48000 / 44100.0, 48000, 44100}, {1.25, 5, 4}, {0, 5, 4}, {1.0884, -1, -1}}) {
        ASSERT_EQ(ReconfigureResampler(resampler, SAMPLE_NONE, 0, ratio, 0, false), S_OK);
        // A ratio of 0 keeps 5/4. For 1.0884 no fraction is kept, and both terms are -1.
        EXPECT_EQ(terms(), std::pair(num, den));
    }
    EXPECT_EQ(ReconfigureResamplerForRates(resampler, SAMPLE_NONE, 0, 0, 8000, 0, false), E_INVALIDARG);
}

TEST(ResamplerReconfiguration, CarriesThePositionOverToANewRatio) {
    UniqueResampler resampler = Made(SAMPLE_F64, 1, 4, RESAMPLE_LINEAR);
    // Input samples equal their own frame number, so output values read as positions in the
    // stream. Three frames at ratio 4 give 0, 0.25 and 0.5, and the change to 0.8 must go on from
    // 0.75 in steps of 1.25.
    double next = 0;
    double expected = 0;
    for (const double ratio : {4.0, 0.8, kInexactUp, 48000 / 44100.0}) {
        ASSERT_EQ(ReconfigureResampler(resampler, SAMPLE_NONE, 0, ratio, 0, false), S_OK);
        const Block block = RunBlock(*resampler, {next, next + 1, next + 2, next + 3, next + 4}, 3);
        EXPECT_LT(Distance(block.out, {expected, expected + 1 / ratio, expected + 2 / ratio}), 1e-4) << ratio;
        next += block.consumed;
        expected += 3 / ratio;
    }
}

TEST(ResamplerReconfiguration, ASteadySignalSurvivesAChangeOfMethodOrFilter) {
    for (const ResamplerFlags from : kMethods) {
        for (const ResamplerFlags to : kMethods) {
            UniqueResampler resampler = Made(SAMPLE_F64, 1, 0.3, from | RESAMPLE_FILTER_ORDER8);
            RunBlock(*resampler, Samples(100, 1), 20);
            const double state = resampler->filter->GetSection(3)->w1[0];
            // Two channels replace one, and order 11 has six sections where order 8 had four. The
            // fourth must keep its value and the sixth must start at 0.
            ASSERT_EQ(ReconfigureResampler(resampler, SAMPLE_NONE, 2, 0, to | RESAMPLE_FILTER_ORDER11, false), S_OK);
            EXPECT_EQ(resampler->filter->GetSection(3)->w1[0], state);
            EXPECT_EQ(resampler->filter->GetSection(5)->w1[0], 0);
            EXPECT_NEAR(RunBlock(*resampler, Samples(400, 1), 50).out.at(98), 1, 0.01) << from << " to " << to;
        }
    }
}

TEST(ResamplerReconfiguration, AResetEqualsAFreshResampler) {
    const Samples in = ScaledTo(SAMPLE_S16, Noise(80));
    for (const ResamplerFlags method : kMethods) {
        const ResamplerFlags flags = method | RESAMPLE_FILTER_ORDER4;
        UniqueResampler resampler = Made(SAMPLE_F64, 2, 0.7, flags);
        RunBlock(*resampler, Noise(80), 11);
        // The last argument asks for a reset, which drops the position, the history and the
        // totals. Channels and flags of 0 keep the old ones.
        ASSERT_EQ(ReconfigureResampler(resampler, SAMPLE_S16, 0, 1.5, 0, true), S_OK);
        EXPECT_EQ(RunStream(*resampler, in), RunStream(*Made(SAMPLE_S16, 2, 1.5, flags), in));
        EXPECT_EQ(GetResamplerInputTotal(*resampler), 40u);
    }
}

TEST(ResamplerReconfiguration, NeverFiltersIntegersOrTheCallersInput) {
    constexpr ResamplerFlags kFiltered = RESAMPLE_LINEAR | RESAMPLE_FILTER_ORDER8;
    UniqueResampler resampler = Made(SAMPLE_S16, 1, 2, RESAMPLE_LINEAR);
    // Adding a filter to an integer resampler is accepted here and refused when it runs, although
    // one created with both works, as in the sine test.
    ASSERT_EQ(ReconfigureResampler(resampler, SAMPLE_NONE, 0, 0, kFiltered, false), S_OK);
    int16_t frames[2] = {};
    EXPECT_EQ(RunResampler(*resampler, frames, 2, nullptr, frames, 2, nullptr), E_NOTIMPL);

    resampler = Made(SAMPLE_F32, 1, 2, kFiltered);
    // Turning from up to down means filtering the input before frames are dropped. That has to
    // happen in a copy, and RunBlock fails the test if the caller's input has changed.
    ASSERT_EQ(ReconfigureResampler(resampler, SAMPLE_NONE, 0, 0.7, 0, false), S_OK);
    RunBlock(*resampler, Noise(10), 10);
}

TEST(ResamplerReconfiguration, AFailureDestroysTheResampler) {
    // SAMPLE_NONE and 0 keep a setting, so a row changes one thing. S16_BE can be created, as in
    // the sine test, but not switched to.
    const std::tuple<SampleFormat, int32_t, double> cases[] = {
        {SAMPLE_S8, 0, 0}, {SAMPLE_S16_BE, 0, 0}, {SAMPLE_NONE, 3, 0}, {SAMPLE_NONE, 0, NAN}};
    for (const auto& [format, channels, ratio] : cases) {
        UniqueResampler resampler = Made(SAMPLE_F32, 2, 2, RESAMPLE_SINC);
        EXPECT_EQ(ReconfigureResampler(resampler, format, channels, ratio, 0, false), E_INVALIDARG);
        // After a failure the old resampler is gone as well, so the caller has to create another.
        EXPECT_FALSE(resampler);
    }
}

}  // namespace
