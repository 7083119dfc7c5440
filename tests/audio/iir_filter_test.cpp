/*
 * Checks filter designs by their numbers and then by what they do to a signal. Designs are read
 * back as a cascade of sections plus a gain and a dry mix, from which Level works out the response
 * without running a sample. The later tests push interleaved stereo through filters and compare
 * the output with that response, with other processing paths and with blocks of other sizes.
 * Frequencies are fractions of the sample rate, so 0.5 is the Nyquist frequency. Filters carry
 * state between calls.
 */
#include "audio/iir_filter.h"

#include <gtest/gtest.h>

#include "audio/filter_design.h"
#include "tests/audio/samples.h"
#include "tests/support/case_trace.h"

#include <complex>
#include <numbers>

namespace {

using namespace test;

IirFilter Designed(FilterType type, FilterKind kind, uint32_t order, double cutoff, double bandwidth = 1,
                   double gainDb = 0, uint32_t flags = 0) {
    IirFilter filter;
    EXPECT_EQ(filter.Design(type, kind, order, cutoff, bandwidth, gainDb, 2, flags), S_OK);
    return filter;
}

// Evaluates the transfer function on the unit circle, where delay stands for one sample of delay.
// The feedback terms are subtracted from 1, which fixes their sign. The first-order low-pass at
// 0.25, with gain 0.5 and section {1, 1, 0, 0, 0}, gives 0.5 * 2 = 1 at frequency 0 and 0.5 * (1 -
// 1) = 0 at 0.5.
double Level(const IirFilter& filter, double frequency) {
    const std::complex<double> delay = std::polar(1.0, -2 * std::numbers::pi * frequency);
    std::complex<double> response = filter.GetGain();
    for (int32_t index = 0; const IirSection* s = filter.GetSection(index); ++index)
        response *= (s->b0 + delay * (s->b1 + delay * s->b2)) / (1.0 - delay * (s->f1 + delay * s->f2));
    return std::abs(response + filter.GetDryMix());
}

// Both poles of a section lie inside the unit circle exactly when its feedback pair is within this
// triangle: 1.250516 and -0.545723 pass, as 1.250516 < 1.545723. The comparison is negated so that
// a NaN coefficient counts as unstable.
bool IsStable(const IirFilter& filter) {
    for (int32_t index = 0; const IirSection* section = filter.GetSection(index); ++index)
        if (!(std::abs(section->f2) < 1 && std::abs(section->f1) < 1 - section->f2)) return false;
    return true;
}

// Sections are flattened to five numbers, three feedforward and two feedback. Order 3 starts with
// a first-order section, which has zeros in its third and fifth places. A band-pass doubles its
// order, so order 2 gives two sections.
TEST(IirDesign, GivesTheKnownCoefficients) {
    const struct {
        IirFilter filter;
        double gain;  // 0 when it isn't checked.
        Samples coefficients;
    } cases[] = {
        {Designed(FILTER_LOWPASS, FILTER_BUTTERWORTH, 1, 0.25), 0.5, {1, 1, 0, 0, 0}},
        {Designed(FILTER_LOWPASS, FILTER_BUTTERWORTH, 2, 0.25), 0.292893, {1, 2, 1, 0, -0.171573}},
        {Designed(FILTER_LOWPASS, FILTER_BUTTERWORTH, 3, 0.1),
         0.0180989,
         {1, 1, 0, 0.509525, 0, 1, 2, 1, 1.250516, -0.545723}},
        {Designed(FILTER_LOWPASS, FILTER_BUTTERWORTH, 4, 0.2),
         0.0465829,
         {1, 2, 1, 0.328976, -0.064588, 1, 2, 1, 0.453120, -0.466326}},
        {Designed(FILTER_LOWPASS, FILTER_CHEBYSHEV, 4, 0.2),
         0,
         {1, 2, 1, 0.900426, -0.317747, 1, 2, 1, 0.482995, -0.719410}},
        {Designed(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 2, 0.25), 0.292893, {1, -2, 1, 0, -0.171573}},
        {Designed(FILTER_BANDPASS, FILTER_BUTTERWORTH, 2, 0.1),
         0,
         {1, 2, 1, 1.152740, -0.681853, 1, -2, 1, 1.574943, -0.782911}},
    };
    for (const auto& expected : cases) {
        const CaseTrace traced(&expected - cases);
        Samples actual;
        for (int32_t index = 0; const IirSection* s = expected.filter.GetSection(index); ++index)
            actual.insert(actual.end(), {s->b0, s->b1, s->b2, s->f1, s->f2});
        ASSERT_EQ(actual.size(), expected.coefficients.size());
        for (size_t at = 0; at < actual.size(); ++at) EXPECT_NEAR(actual[at], expected.coefficients[at], 1e-6);
        EXPECT_TRUE(expected.gain == 0 || std::abs(expected.filter.GetGain() - expected.gain) < 1e-6);
    }
}

TEST(IirDesign, EveryKindTypeAndOrderIsStableAndPassesItsBand) {
    const std::tuple<FilterType, double, double> passAndStop[] = {{FILTER_LOWPASS, 0, 0.49},
                                                                  {FILTER_HIGHPASS, 0.5, 0.001},
                                                                  {FILTER_BANDPASS, 0.1, 0.001},
                                                                  {FILTER_BANDSTOP, 0, 0.1}};
    for (const FilterKind kind : {FILTER_BUTTERWORTH, FILTER_CHEBYSHEV, FILTER_BESSEL}) {
        for (uint32_t order = 1; order <= (kind == FILTER_BESSEL ? 10 : 15); ++order) {
            for (const auto& [type, pass, stop] : passAndStop) {
                const CaseTrace traced(testing::Message()
                                       << "kind " << kind << ", order " << order << ", type " << type);
                const IirFilter filter = Designed(type, kind, order, 0.1);
                EXPECT_TRUE(IsStable(filter));
                EXPECT_NEAR(Level(filter, pass), 1, type == FILTER_BANDPASS ? 0.1 : 1e-9);
                EXPECT_LT(Level(filter, stop), 0.1);
            }
        }
    }
}

// The first band has two real poles of opposite sign; the second reaches the Nyquist frequency.
TEST(IirDesign, WideBandsKeepTheirEdgesAndStayStable) {
    for (const FilterType type : {FILTER_BANDPASS, FILTER_BANDSTOP}) {
        // The edges lie half the octaves to either side of the centre: 0.1 / 4 = 0.025 for the
        // first band and 0.3 / 2 = 0.15 for the second. The second band's upper edge would be 0.6,
        // past 0.5, so the lower edge is the one tested.
        for (const auto& [centre, octaves, lowEdge] : {std::tuple{0.1, 4, 0.025}, {0.3, 2, 0.15}}) {
            const IirFilter filter = Designed(type, FILTER_BUTTERWORTH, 3, centre, octaves);
            EXPECT_NEAR(Level(filter, lowEdge), std::sqrt(0.5), 0.01);
            EXPECT_TRUE(IsStable(filter));
        }
    }
}

// The gain is in decibels, so 6 is a factor of 10^(6/20), about 2. The same positive 6 lifts the
// low-pass into a bass shelf but cuts the middle of the band-stop to about 0.5.
TEST(IirDesign, MakesShelvesDipsNotchesAndResonators) {
    const IirFilter shelf = Designed(FILTER_LOWPASS, FILTER_BUTTERWORTH, 2, 0.1, 1, 6);
    EXPECT_NEAR(Level(shelf, 0), std::pow(10, 0.3), 1e-9);
    EXPECT_NEAR(Level(shelf, 0.5), 1, 1e-9);
    const IirFilter dip = Designed(FILTER_BANDSTOP, FILTER_BUTTERWORTH, 2, 0.1, 0.2, 6);
    EXPECT_NEAR(Level(dip, 0.1), std::pow(10, -0.3), 1e-3);
    EXPECT_NEAR(Level(dip, 0), 1, 1e-9);
    const IirFilter notch = Designed(FILTER_BANDSTOP, FILTER_SINGLE_SECTION, 0, 0.1, 10);
    EXPECT_NEAR(Level(notch, 0.1), 0, 1e-9);
    EXPECT_NEAR(Level(notch, 0.3), 1, 0.01);
    const IirFilter resonator = Designed(FILTER_BANDPASS, FILTER_SINGLE_SECTION, 0, 0.1, 2);
    EXPECT_NEAR(Level(resonator, 0.1), 1, 1e-9);
    // Levels below 1 so close on either side show that the peak sits at the requested frequency,
    // not merely near it.
    for (const double beside : {0.0999, 0.1001}) EXPECT_LT(Level(resonator, beside), 1);
}

TEST(IirDesign, RefusesWhatItCannotDesign) {
    // One filter goes through the refused designs, so the last check shows that failures leave no
    // sections behind.
    IirFilter filter;
    for (const double cutoff : {0.51, 0.0, -0.1, double{NAN}})
        EXPECT_EQ(filter.Design(FILTER_LOWPASS, FILTER_BUTTERWORTH, 2, cutoff, 1, 0, 1, 0), E_INVALIDARG);
    for (const auto& [kind, order] :
         {std::pair{FILTER_BUTTERWORTH, 0}, {FILTER_BUTTERWORTH, 16}, {FILTER_BESSEL, 11}, {FILTER_SINGLE_SECTION, 2}})
        EXPECT_EQ(filter.Design(FILTER_LOWPASS, kind, order, 0.1, 1, 0, 1, 0), E_INVALIDARG);
    for (const auto& [centre, octaves] : {std::pair{0.1, 0.0}, {0.1, HUGE_VAL}, {0.5, 1e-4}})
        EXPECT_EQ(filter.Design(FILTER_BANDPASS, FILTER_BUTTERWORTH, 2, centre, octaves, 0, 1, 0), E_INVALIDARG);
    EXPECT_EQ(filter.Design(FILTER_BANDPASS, FILTER_SINGLE_SECTION, 0, 0.1, 0.1, 0, 1, 0), E_FAIL);
    EXPECT_EQ(filter.GetSectionCount(), 0);
}

TEST(IirDesign, ExhaustivePairingBeatsFirstComeFirstServed) {
    for (const bool exhaustive : {false, true}) {
        IirPoleZeroSet set;
        // Served in order, the pole at 0.1 takes the zero at 1, which is 0.9 away against 1.1 for
        // the one at -1. The pole at 0.9 is then left with -1, 1.9 away, a sum of 2.8. Giving -1
        // to the first pole instead costs 1.1 + 0.1 = 1.2.
        for (const double re : {0.1, 0.1, 0.9, 0.9}) set.AddPole(re);
        set.AddZeros(-1, 2);
        set.AddZeros(1, 2);
        PairZeros(2, set, exhaustive);
        EXPECT_EQ(set.zeros[0].re, exhaustive ? -1 : 1);
    }
}

void ExpectEveryPathToAgree(uint32_t order, double gainDb) {
    const CaseTrace traced(order);
    constexpr uint32_t kFrames = 400;
    const double frequencies[] = {0.05, 0.15};
    Samples in;
    for (uint32_t frame = 0; frame < kFrames; ++frame)
        for (const double frequency : frequencies) in.push_back(std::sin(2 * std::numbers::pi * frequency * frame));

    IirFilter plain = Designed(FILTER_LOWPASS, FILTER_BUTTERWORTH, order, 0.1, 1, gainDb, kFilterNoSimd);
    Samples whole(in.size());
    plain.ProcessDouble(whole.data(), in.data(), kFrames, 0);
    for (size_t channel = 0; channel < 2; ++channel) {
        double energy = 0;
        // The last 100 frames hold whole periods, 5 of one tone and 15 of the other, after the
        // onset has died away. Over them the squares of a sine of amplitude A add up to 50 * A^2.
        for (size_t frame = kFrames - 100; frame < kFrames; ++frame) energy += std::pow(whole[2 * frame + channel], 2);
        EXPECT_NEAR(std::sqrt(energy / 50), Level(plain, frequencies[channel]), 1e-6);
    }

    IirFilter vector = Designed(FILTER_LOWPASS, FILTER_BUTTERWORTH, order, 0.1, 1, gainDb);
    IirFilter floatVector = vector;
    // The reference run left its state in this filter, and the float run has to start from
    // silence.
    plain.Clear();
    std::vector<float> floats(in.begin(), in.end());
    std::vector<float> vectorFloats = floats;
    for (size_t at = 0; at < in.size(); at += 2 * 25) {
        vector.ProcessDouble(&in[at], &in[at], 25, 0);
        plain.ProcessFloat(&floats[at], &floats[at], 25, 0);
        floatVector.ProcessFloat(&vectorFloats[at], &vectorFloats[at], 25, 0);
    }
    // These two are exact: neither SIMD nor cutting the signal into blocks may change a bit.
    EXPECT_EQ(vectorFloats, floats);
    EXPECT_EQ(in, whole);
    for (size_t at = 0; at < in.size(); ++at) ASSERT_NEAR(floats[at], whole[at], 1e-6);
}

TEST(IirFilter, EveryPathGivesTheDesignedResponseInBlocksAndInPlace) {
    ExpectEveryPathToAgree(5, 6);
    ExpectEveryPathToAgree(8, 0);
}

// The low-pass has a tiny gain, and so tiny states. The bands have poles right beside their zeros.
TEST(IirFilter, ExtremeDesignsPassASineUndisturbed) {
    const std::tuple<FilterType, uint32_t, double, double> cases[] = {
        {FILTER_LOWPASS, 15, 0.001, 0.0005}, {FILTER_BANDPASS, 8, 0.49, 0.42}, {FILTER_BANDPASS, 15, 0.4, 0.42}};
    constexpr uint32_t kBlock = 100;
    constexpr uint32_t kFrames = 6000;
    for (const auto& [type, order, cutoff, tone] : cases) {
        IirFilter filter = Designed(type, FILTER_BUTTERWORTH, order, cutoff);
        Samples signal(2 * kFrames);
        for (uint32_t frame = 0; frame < kFrames; ++frame)
            signal[2 * frame] = 0.01 * std::sin(2 * std::numbers::pi * tone * frame);
        for (size_t at = 0; at < signal.size(); at += 2 * kBlock)
            filter.ProcessDouble(&signal[at], &signal[at], kBlock, 0);
        // The middle of the interleaved data is frame 3000. From there the slowest tone, with a
        // period of 2000 frames, still has 1.5 periods left and so reaches a peak. The right
        // channel is silent and can't raise the maximum.
        EXPECT_NEAR(*std::max_element(signal.begin() + kFrames, signal.end()), 0.01, 0.001) << order << ", " << cutoff;
    }
}

TEST(IirFilter, AChannelThatComesBackStartsFromSilence) {
    IirFilter filter = Designed(FILTER_LOWPASS, FILTER_BUTTERWORTH, 1, 0.25);
    const double ones[] = {1, 1};
    // A bit of the mask selects a channel. This filter outputs half the sum of the present and the
    // previous input, so steady ones give 0.5 and then 1. The second call skips the right channel
    // and leaves its 9 alone; the third gets 0.5 from it again, because its past was dropped.
    for (const auto& [mask, expected] : {std::pair{3, Samples{0.5, 0.5}}, {1, {1, 9}}, {3, {1, 0.5}}}) {
        Samples out = {9, 9};
        filter.ProcessDouble(out.data(), ones, 1, mask);
        for (size_t channel = 0; channel < 2; ++channel) EXPECT_NEAR(out[channel], expected[channel], 1e-12) << mask;
    }
}

TEST(IirFilter, ADecayingStateEndsAtZero) {
    for (const uint32_t flags : {0u, kFilterNoSimd}) {
        IirFilter filter = Designed(FILTER_LOWPASS, FILTER_BUTTERWORTH, 1, 0.1, 1, 0, flags);
        Samples signal(2 * 150);
        // The left impulse has 149 frames to decay and the right one 49. With the pole at about
        // 0.51 they come down to roughly 2e-44 and 3e-15. A double can still hold 2e-44, so a zero
        // there shows that the filter clears tiny states and doesn't wait for underflow.
        signal[0] = 1;
        signal[2 * 100 + 1] = 1;
        filter.ProcessDouble(signal.data(), signal.data(), 150, 0);
        EXPECT_EQ(signal[2 * 149], 0);
        EXPECT_NE(signal[2 * 149 + 1], 0);
        EXPECT_EQ(filter.GetSection(0)->w1[1], 0);
    }
}

}  // namespace
