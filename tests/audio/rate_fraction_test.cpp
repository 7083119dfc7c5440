/*
 * Checks that a resampling ratio becomes a fraction of two integers, either a known pair of rates
 * or a small fraction close to it, along with the error that remains.
 */
#include "audio/rate_fraction.h"

#include <gtest/gtest.h>

#include "tests/support/case_trace.h"

#include <cmath>
#include <numbers>

namespace {

TEST(RateFraction, FindsTheNearestFractionWithinTheLimit) {
    constexpr int32_t kWide = 0x100000;
    const struct {
        double ratio;
        // Bounds both terms in the search. For 1.59375 within 5 the fractions run 1/1, 2/1, 3/2,
        // 8/5. The last is too big, but half of its step gives 5/3, which is 0.073 off against
        // 0.094 for 3/2, and so wins.
        int32_t maxTerm;
        // The table comes first and ignores the limit: 0.5 within 22 gives 8000/16000, unreduced.
        // A ratio it doesn't hold, such as 1.25, goes on to the search.
        bool useTable;
        int32_t num;  // 0 when there is no fraction.
        int32_t den;
    } cases[] = {
        {44100 / 48000.0, 0, true, 44100, 48000},
        {0.5, 22, true, 8000, 16000},
        {1.5, 22, true, 48000, 32000},
        {1.25, 22, true, 5, 4},
        {48000 / 44100.0, kWide, false, 160, 147},
        {32000 / 37800.0, kWide, false, 160, 189},
        {0.7, kWide, false, 7, 10},
        {-0.7, kWide, false, -7, 10},
        {1.0, kWide, false, 1, 1},
        {0.25, kWide, false, 1, 4},
        {std::numbers::pi, kWide, false, 208341, 66317},
        {1 / std::numbers::pi, kWide, false, 33215, 104348},
        {48000 / 44100.0, 22, false, 12, 11},
        {0.91875, 22, false, 11, 12},
        {22050 / 37800.0, 22, false, 7, 12},
        // Exactly half of the next term fits; only the second ratio comes nearer with it.
        {1.375, 2, false, 1, 1},
        {1.59375, 5, false, 5, 3},
        {0x1p31, 100, false, 100, 1},
        {12.5, 10, false, 10, 1},
        {0.2, 5, false, 1, 5},
        {0x1p-31, INT32_MAX, false, 1, INT32_MAX},
        {0.1, 5, false, 0, 1},
        {0.0, kWide, false, 0, 1},
        {1e-10, kWide, false, 0, 1},
        {NAN, kWide, true, 0, 1},
        {0.7, 0, true, 0, 1},
    };
    for (const auto& expected : cases) {
        const test::CaseTrace traced(testing::Message() << expected.ratio << " within " << expected.maxTerm);
        int32_t num = 0;
        int32_t den = 0;
        double error = 0;
        EXPECT_EQ(FindRateFraction(expected.ratio, expected.maxTerm, expected.useTable, num, den, error),
                  expected.num != 0);
        if (expected.num == 0) continue;
        EXPECT_EQ(std::pair(num, den), std::pair(expected.num, expected.den));
        // The error is signed, ratio minus fraction.
        EXPECT_EQ(error, expected.ratio - static_cast<double>(num) / den);
    }
}

}  // namespace
