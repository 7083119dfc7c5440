// How poles and zeros are grouped into second-order sections.
#include "audio/filter_design.h"

#include <numbers>
#include <numeric>

namespace {

// Eight pairs can choose in 40320 orders.
constexpr uint32_t kMaxExhaustivePairs = 8;
// Poles this near a zero lift its frequency by 80 dB or more, unless the zero shares their section.
constexpr double kCloseToZero = 0.01;

using PairIndices = std::array<uint32_t, kMaxFilterSections>;

// Returns the number of pairs.
uint32_t GatherConjugates(std::span<Complex> poles) {
    uint32_t pairs = 0;
    for (auto pole = poles.begin(), singles = poles.end(); pole != singles;) {
        const auto partner = std::find_if(pole + 1, singles,
                                          [&](Complex other) { return ComplexEquals(other, ComplexConjugate(*pole)); });
        if (partner == singles) {
            std::rotate(pole, pole + 1, poles.end());
            --singles;
            continue;
        }
        std::rotate(pole + 1, partner, partner + 1);
        if (pole->im < 0.0) std::iter_swap(pole, pole + 1);
        pole += 2;
        ++pairs;
    }
    return pairs;
}

struct Pairing {
    PairIndices zeroPairOfPolePair = {};
    double totalDistance = 0.0;
};

Pairing ChooseZeros(const IirPoleZeroSet& set, std::span<const uint32_t> polePairsInTurn) {
    Pairing pairing;
    uint32_t usedMask = 0;
    std::array<double, kMaxFilterSections> storage;
    const std::span<double> distances = std::span(storage).first(polePairsInTurn.size());
    for (const uint32_t polePair : polePairsInTurn) {
        for (size_t zeroPair = 0; zeroPair < distances.size(); ++zeroPair)
            distances[zeroPair] = ComplexDistance(set.poles[2 * polePair], set.zeros[2 * zeroPair]);
        double distance = 0.0;
        pairing.zeroPairOfPolePair[polePair] = TakeNearestUnused(distances, usedMask, distance);
        pairing.totalDistance += distance;
    }
    return pairing;
}

// Poles that depend on a zero choose first, the nearest before the others. Left with a far zero they would raise the
// rounding errors of the sections before them above the signal.
void PutDependentPolesFirst(const IirPoleZeroSet& set, std::span<uint32_t> polePairs) {
    std::ranges::sort(polePairs, {}, [&](uint32_t polePair) {
        double nearest = kCloseToZero;
        for (size_t zeroPair = 0; zeroPair < polePairs.size(); ++zeroPair)
            nearest = std::min(nearest, ComplexDistance(set.poles[2 * polePair], set.zeros[2 * zeroPair]));
        return std::pair(nearest, polePair);
    });
}

// The constant term of the real quadratic with these roots. A band-stop's zeros come as the same root twice, each
// standing for itself and its conjugate, hence the magnitudes.
double RootProduct(Complex a, Complex b) { return a.im != 0.0 ? ComplexAbs(a) * ComplexAbs(b) : a.re * b.re; }

IirSection MakeSection(Complex zero1, Complex zero2, Complex pole1, Complex pole2) {
    return {.b0 = 1.0,
            .b1 = -(zero1.re + zero2.re),
            .b2 = RootProduct(zero1, zero2),
            .f1 = pole1.re + pole2.re,
            .f2 = -RootProduct(pole1, pole2)};
}

// `z` lies on the unit circle.
Complex CascadeResponse(std::span<const IirSection> sections, Complex z) {
    Complex response = 1.0;
    for (const IirSection& section : sections) {
        const Complex numerator[] = {section.b0, section.b1, section.b2};
        const Complex denominator[] = {1.0, -section.f1, -section.f2};
        response = ComplexMultiply(response, EvaluateRational(numerator, denominator, ComplexConjugate(z)));
    }
    return response;
}

double PassBandResponse(std::span<const IirSection> sections, FilterType type, double low, double high) {
    switch (type) {
    case FILTER_LOWPASS:
        return CascadeResponse(sections, 1.0).re;
    case FILTER_HIGHPASS:
        return CascadeResponse(sections, -1.0).re;
    case FILTER_BANDSTOP:
        return SafeSqrt(CascadeResponse(sections, 1.0).re * CascadeResponse(sections, -1.0).re);
    case FILTER_BANDPASS:
        return ComplexAbs(CascadeResponse(sections, UnitPhasor(std::numbers::pi * (low + high))));
    }
    return 1.0;
}

}  // namespace

double PoleQuality(Complex pole) {
    if (std::abs(pole.im) < kRootTolerance) return 0.5;
    const double norm = pole.re * pole.re + pole.im * pole.im;
    return SafeSqrt((norm + 1.0) * (norm + 1.0) - 4.0 * pole.re * pole.re) / (2.0 * (1.0 - norm));
}

uint32_t OrderPoles(IirPoleZeroSet& set) {
    const uint32_t pairs = GatherConjugates(set.Poles());
    for (uint32_t place = 0; place < pairs; ++place) {
        uint32_t sharpest = place;
        for (uint32_t pair = place + 1; pair < pairs; ++pair)
            if (PoleQuality(set.poles[2 * pair]) > PoleQuality(set.poles[2 * sharpest])) sharpest = pair;
        SwapComplex(set.poles, 2 * place, 2 * sharpest);
        SwapComplex(set.poles, 2 * place + 1, 2 * sharpest + 1);
    }
    return pairs;
}

void PairZeros(uint32_t pairs, IirPoleZeroSet& set, bool exhaustive) {
    PairIndices storage;
    const std::span<uint32_t> turns = std::span(storage).first(pairs);
    std::iota(turns.begin(), turns.end(), 0);
    if (!exhaustive) PutDependentPolesFirst(set, turns);

    Pairing best = ChooseZeros(set, turns);
    const uint64_t orders = exhaustive && pairs <= kMaxExhaustivePairs ? Factorial(pairs) : 1;
    for (uint64_t tried = 1; tried < orders; ++tried) {
        NextPermutation(turns);
        const Pairing pairing = ChooseZeros(set, turns);
        if (pairing.totalDistance < best.totalDistance) best = pairing;
    }

    const auto zeros = set.zeros;
    for (uint32_t pair = 0; pair < pairs; ++pair)
        std::copy_n(&zeros[2 * best.zeroPairOfPolePair[pair]], 2, &set.zeros[2 * pair]);
}

// The sharpest section runs last, when the others have already taken out most of what would make it ring.
void BuildSections(IirPoleZeroSet& set, FilterType type, double low, double high, IirSections& sections,
                   int32_t& sectionCount, double& gain) {
    PairZeros(OrderPoles(set), set, false);

    sectionCount = 0;
    uint32_t left = set.poleCount;
    if (left % 2) {
        --left;
        sections[sectionCount++] = {.b0 = 1.0, .b1 = -set.zeros[left].re, .f1 = set.poles[left].re};
    }
    for (; left > 0; left -= 2)
        sections[sectionCount++] =
            MakeSection(set.zeros[left - 2], set.zeros[left - 1], set.poles[left - 2], set.poles[left - 1]);

    const double response = PassBandResponse(std::span(sections).first(sectionCount), type, low, high);
    gain = response != 0.0 && std::isfinite(response) ? 1.0 / response : 1.0;
}
