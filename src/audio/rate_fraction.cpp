/*
 * Turns a ratio of sample rates into a fraction of two integers. FindRateFraction can first look
 * for an exact quotient of two standard rates; otherwise Approximate expands the ratio as a
 * continued fraction with bounded terms. The expansion works on values from 1 up, so smaller
 * ratios go in as reciprocals and their terms are swapped on the way out.
 */
#include "audio/rate_fraction.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr std::array<int32_t, 11> g_standardRates = {8000,  11025, 16000, 22050,  32000, 44100,
                                                     48000, 88200, 96000, 176400, 192000};
constexpr size_t kRateCount = g_standardRates.size();

constexpr auto BuildStandardRatioTable() {
    std::array<std::array<double, kRateCount>, kRateCount> table{};
    for (size_t row = 0; row < kRateCount; ++row)
        for (size_t column = 0; column < kRateCount; ++column)
            table[row][column] = static_cast<double>(g_standardRates[row]) / g_standardRates[column];
    return table;
}

constexpr auto g_standardRatioTable = BuildStandardRatioTable();

constexpr uint64_t MultiplyU32Wide(uint32_t a, uint32_t b) { return uint64_t{a} * b; }

// A ratio below 1 is expanded as its reciprocal, so the terms go by size and not by their place in the fraction.
struct Terms {
    int32_t large;
    int32_t small;
};

// Continues the fraction of `whole` + `divisor` / `dividend` until its large term would pass the limit.
Terms Expand(int32_t whole, uint32_t dividend, uint32_t divisor, int32_t maxTerm, int32_t Terms::*denominator) {
    // Euclid's algorithm supplies the terms. For 1.5, `whole` is 1 and dividend / divisor is 2, so
    // the next fraction is (2 * 1 + 1) / (2 * 1 + 0) = 3/2, and the remainder of 0 ends the loop.
    Terms previous{1, 0};
    Terms current{whole, 1};
    const auto next = [&](int32_t term) {
        return Terms{term * current.large + previous.large, term * current.small + previous.small};
    };
    while (divisor != 0) {
        const int64_t term = dividend / divisor;
        const uint32_t remainder = dividend % divisor;
        // The largest term that keeps the new large term within maxTerm.
        const int32_t limit = (maxTerm - previous.large) / current.large;
        if (limit <= term) {
            // A shortened term comes closer than none when it is more than half of the full one.
            const int64_t excess = int64_t{2} * limit - term;
            // For pi and a maxTerm of 200, the step after 22/7 has the term 15 but a limit of 8.
            // Since 16 > 15, the shortened step wins and gives 179/57. At exactly half, the 64-bit
            // products decide.
            const bool closer = excess != 0 ? excess > 0
                                            : MultiplyU32Wide(previous.*denominator, divisor) >
                                                  MultiplyU32Wide(current.*denominator, remainder);
            return closer ? next(limit) : current;
        }
        previous = std::exchange(current, next(static_cast<int32_t>(term)));
        dividend = std::exchange(divisor, remainder);
    }
    return current;
}

Terms ApproximateFromOne(double x, int32_t maxTerm) {
    // Also catches infinity and keeps the cast to int32_t below in range.
    if (x >= maxTerm) return {maxTerm, 1};
    constexpr uint32_t kOne = 1u << 31;
    const auto whole = static_cast<int32_t>(x);
    return Expand(whole, kOne, static_cast<uint32_t>((x - whole) * kOne), maxTerm, &Terms::small);
}

// Nothing when the ratio lies nearer to 0 than to 1 / maxTerm.
std::optional<Terms> ApproximateBelowOne(double x, int32_t maxTerm) {
    const Terms smallest{maxTerm, 1};
    // Handled apart so that `one` below stays at or under 2^62. At 2^-32 and less, zero included,
    // 0.5 / x would exceed any int32_t limit.
    if (x <= 0x1p-31) {
        if (x <= 0x1p-32 || maxTerm <= std::trunc(0.5 / x)) return std::nullopt;
        return smallest;
    }

    // x is mantissa / one, to 32 significant bits.
    int exponent = 0;
    const auto mantissa = static_cast<uint32_t>(std::ldexp(std::frexp(x, &exponent), 32));
    const int64_t one = int64_t{1} << (32 - exponent);
    const int64_t whole = one / mantissa;
    if (whole >= int64_t{2} * maxTerm) return std::nullopt;
    if (whole >= maxTerm) return smallest;
    // For 0.75, mantissa is 3 * 2^30 and `one` is 2^32, so `whole` is 1 with 2^30 left over. The
    // expansion gives 4 and 3, which Approximate returns as 3/4.
    return Expand(static_cast<int32_t>(whole), mantissa, static_cast<uint32_t>(one % mantissa), maxTerm, &Terms::large);
}

bool Approximate(double ratio, int32_t maxTerm, int32_t& num, int32_t& den) {
    if (maxTerm <= 0 || std::isnan(ratio)) return false;
    const double x = std::abs(ratio);
    const std::optional<Terms> terms = x >= 1 ? ApproximateFromOne(x, maxTerm) : ApproximateBelowOne(x, maxTerm);
    if (!terms) return false;
    num = (x >= 1 ? terms->large : terms->small) * (ratio < 0 ? -1 : 1);
    den = x >= 1 ? terms->small : terms->large;
    return true;
}

}  // namespace

bool FindRateFraction(double ratio, int32_t maxTerm, bool useTable, int32_t& num, int32_t& den, double& error) {
    num = 0;
    den = 1;
    // A table hit is returned unreduced and isn't held to maxTerm. When both searches fail, 0/1
    // stands and the error is the ratio itself.
    const bool found = (useTable && FindStandardRatio(ratio, num, den)) || Approximate(ratio, maxTerm, num, den);
    error = ratio - static_cast<double>(num) / den;
    return found;
}

bool FindStandardRatio(double ratio, int32_t& num, int32_t& den) {
    for (size_t row = 0; row < kRateCount; ++row) {
        for (size_t column = 0; column < kRateCount; ++column) {
            // Only the exact double matches, and the first hit in row order wins: 2.0 gives
            // 16000/8000, not 22050/11025.
            if (g_standardRatioTable[row][column] != ratio) continue;
            num = g_standardRates[row];
            den = g_standardRates[column];
            return true;
        }
    }
    return false;
}
