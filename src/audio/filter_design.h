// The stages that lead from a filter request to second-order sections: an analog low-pass prototype, its
// transformation to the wanted band, the bilinear transform, and the grouping of poles and zeros. Frequencies are
// fractions of the sample rate.
#pragma once

#include "audio/filter_math.h"
#include "audio/iir_filter.h"

inline constexpr double kNyquist = 0.5;
// An edge right on the Nyquist frequency would put poles on the unit circle, and the output would grow without bound.
inline constexpr double kHighestEdge = 0.4999;
// Parts of roots that differ by less than this count as equal.
inline constexpr double kRootTolerance = 1e-10;

struct IirPoleZeroSet {
    static constexpr size_t kCapacity = 2 * kMaxFilterSections + 1;

    std::span<Complex> Poles() { return std::span(poles).first(poleCount); }
    std::span<Complex> Zeros() { return std::span(zeros).first(zeroCount); }
    void AddPole(Complex pole) { poles[poleCount++] = pole; }
    void AddZeros(Complex zero, uint32_t count) {
        while (count-- > 0) zeros[zeroCount++] = zero;
    }

    uint32_t poleCount = 0;
    uint32_t zeroCount = 0;
    std::array<Complex, kCapacity> poles;
    std::array<Complex, kCapacity> zeros;
};

// A low-pass with its corner at 1 rad/s. E_INVALIDARG for an order that the kind doesn't have.
HRESULT DesignPrototype(IirPoleZeroSet& set, FilterKind kind, uint32_t order);
void TransformPrototype(IirPoleZeroSet& set, FilterType type, double low, double high);
void ApplyBilinearTransform(IirPoleZeroSet& digital, const IirPoleZeroSet& analog);

// These two give digital poles and zeros at once. The resonator's search for its poles can fail, with E_FAIL.
void DesignNotchSection(IirPoleZeroSet& set, double cutoff, double quality);
HRESULT DesignResonatorSection(IirPoleZeroSet& set, double cutoff, double quality);

// Reorders the set. `gain` brings the pass band to unity.
void BuildSections(IirPoleZeroSet& set, FilterType type, double low, double high, IirSections& sections,
                   int32_t& sectionCount, double& gain);

double PoleQuality(Complex pole);
// Conjugate pairs first, from the sharpest down, then the real poles. Returns the number of pairs.
uint32_t OrderPoles(IirPoleZeroSet& set);
// Gives each of the first pole pairs the nearest pair of zeros that is left. `exhaustive` lets the poles choose in
// every order and keeps the best outcome, as long as there are few enough pairs for that.
void PairZeros(uint32_t pairs, IirPoleZeroSet& set, bool exhaustive);
