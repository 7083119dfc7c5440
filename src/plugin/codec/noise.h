// The two generators behind error concealment. Both repeat exactly, so that a damaged file always
// decodes to the same samples.
#pragma once

#include <cstdint>

struct NoiseState {
    static constexpr int kTableSize = 55;

    int32_t table[kTableSize + 1] = {};  // Counted from 1.
    int first = 0;
    int second = 0;
    bool initialised = false;
};

// Knuth's subtractive generator: a value in [0, 1). A negative seed starts the sequence again.
double NoiseGenerator(NoiseState& state, int32_t& seed);

// One step of a shift register.
int NextRandomBit(uint32_t& state);
