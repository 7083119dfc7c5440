/*
 * Makes repeatable pseudo-random numbers from state that the caller owns: fractions from a table
 * of 55 past values, and single bits from a 32-bit register.
 */
#include "plugin/codec/noise.h"

#include <cstdlib>

namespace {

constexpr int kTableSize = NoiseState::kTableSize;
constexpr int kLag = 31;
constexpr int32_t kModulus = 1'000'000'000;
constexpr int32_t kSeedConstant = 161'803'398;
constexpr int kWarmUpRounds = 4;
constexpr uint32_t kFeedbackTaps = 9;

// Takes two values in [0, 1,000,000,000) and keeps the result there: 3 - 5 gives 999,999,998.
int32_t Subtract(int32_t a, int32_t b) { return a < b ? a - b + kModulus : a - b; }

void Seed(NoiseState& state, int32_t seed) {
    const int64_t start = (kSeedConstant - std::llabs(seed)) % kModulus;
    auto previous = static_cast<int32_t>(start < 0 ? start + kModulus : start);
    state.table[kTableSize] = previous;
    int32_t value = 1;
    for (int i = 1; i < kTableSize; ++i) {
        // 21 and 55 share no factor, so slots 1 to 54 are each filled once: 21, 42, 8 and on.
        int32_t& entry = state.table[21 * i % kTableSize];
        entry = value;
        value = Subtract(previous, value);
        previous = entry;
    }
    for (int round = 0; round < kWarmUpRounds; ++round) {
        for (int i = 1; i <= kTableSize; ++i)
            state.table[i] = Subtract(state.table[i], state.table[1 + (i + kLag - 1) % kTableSize]);
    }
    state.first = 0;
    state.second = kLag;
    state.initialised = true;
}

}  // namespace

double NoiseGenerator(NoiseState& state, int32_t& seed) {
    if (seed < 0 || !state.initialised) {
        Seed(state, seed);
        // A seed left negative would restart the sequence at each call.
        seed = 1;
    }
    state.first = state.first % kTableSize + 1;
    state.second = state.second % kTableSize + 1;
    state.table[state.first] = Subtract(state.table[state.first], state.table[state.second]);
    return state.table[state.first] * 0.000000001;
}

int NextRandomBit(uint32_t& state) {
    const int bit = state >> 31;
    // A zero state stays zero and yields only 0 bits; 0x80000000 yields 1 and becomes 0x13.
    state = bit ? (state ^ kFeedbackTaps) << 1 | 1 : state << 1;
    return bit;
}
