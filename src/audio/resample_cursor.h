// Moves an output position through the input. The two cursors have the same operations, so that each kernel is written
// once for exact and inexact ratios.
#pragma once

#include "audio/resampler_state.h"

// Steps without dividing, since a 64-bit division is slow on a 32-bit processor.
struct ExactCursor : OutputPosition {
    ExactCursor(const OutputPosition& start, const RateRatio& ratio)
        : OutputPosition(start), num(ratio.num), wholeStep(ratio.den / ratio.num), phaseStep(ratio.den % ratio.num) {}

    bool IsOnFrame() const { return phase == 0; }
    double Fraction() const { return static_cast<double>(static_cast<int32_t>(phase)) / static_cast<int32_t>(num); }

    void Advance() {
        phase += phaseStep;
        const bool carry = phase >= num;
        phase -= carry ? num : 0;
        frame += wholeStep + carry;
    }

    void Skip(uint32_t outputs) {
        const int64_t phases = phase + int64_t{phaseStep} * outputs;
        frame += int64_t{wholeStep} * outputs + phases / num;
        phase = static_cast<uint32_t>(phases % num);
    }

    uint32_t num;
    uint32_t wholeStep;
    uint32_t phaseStep;
};

// Counts in binary fractions of a frame. Added doubles would round differently from multiplied ones, and a skip could
// end a frame away from where the same number of steps does.
struct InexactCursor : OutputPosition {
    InexactCursor(const OutputPosition& start, const RateRatio& ratio)
        : OutputPosition(start),
          wholeStep(static_cast<uint32_t>(ratio.Step())),
          fractionStep(static_cast<uint64_t>((ratio.Step() - wholeStep) * kFractionUnits)) {}

    bool IsOnFrame() const { return fraction == 0; }
    double Fraction() const { return static_cast<int64_t>(fraction >> 1) * (2 / kFractionUnits); }

    void Advance() { frame += wholeStep + __builtin_add_overflow(fraction, fractionStep, &fraction); }

    void Skip(uint32_t outputs) {
        const uint64_t low = (fractionStep & UINT32_MAX) * outputs + (fraction & UINT32_MAX);
        const uint64_t high = (fractionStep >> 32) * outputs + (fraction >> 32) + (low >> 32);
        frame += int64_t{wholeStep} * outputs + static_cast<int64_t>(high >> 32);
        fraction += fractionStep * outputs;
    }

    uint32_t wholeStep;
    uint64_t fractionStep;
};

// Calls `body` with the cursor that suits the ratio.
template <class Body>
auto WithCursor(const OutputPosition& start, const RateRatio& ratio, Body body) {
    return ratio.IsExact() ? body(ExactCursor(start, ratio)) : body(InexactCursor(start, ratio));
}
