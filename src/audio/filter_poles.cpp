// Where a filter's poles and zeros lie.
#include "audio/filter_design.h"

#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// A band-pass or band-stop doubles the poles, so order n needs n sections of two.
constexpr uint32_t kMaxOrder = kMaxFilterSections;
constexpr uint32_t kMaxBesselOrder = 10;
constexpr double kChebyshevRippleDb = 0.5;
constexpr int kMaxResonatorSteps = 50;

// A row for each order: the real pole of an odd order, then one of each conjugate pair.
// clang-format off
constexpr Complex g_besselPoles[] = {
    {-1.0, 0.0},
    {-0.8660254, -0.5},
    {-0.9416, 0.0}, {-0.7456404, -0.7113666},
    {-0.9047588, -0.2709187}, {-0.6572112, -0.8301614},
    {-0.9264421, 0.0}, {-0.8515536, -0.4427175}, {-0.5905759, -0.9072068},
    {-0.9093907, -0.1856964}, {-0.7996542, -0.5621717}, {-0.5385527, -0.9616877},
    {-0.9194872, 0.0}, {-0.8800029, -0.3216653}, {-0.7527355, -0.6504696}, {-0.4966917, -1.002509},
    {-0.9096832, -0.1412438}, {-0.8473251, -0.4259018}, {-0.7111382, -0.7186517}, {-0.462174, -1.034389},
    {-0.9154958, 0.0}, {-0.8911217, -0.2526581}, {-0.8148021, -0.5085816}, {-0.6743623, -0.7730546},
        {-0.4331416, -1.060074},
    {-0.9091347, -0.1139583}, {-0.868846, -0.3430008}, {-0.7837694, -0.5759148}, {-0.6417514, -0.8175836},
        {-0.4083221, -1.081275},
};
// clang-format on

void AddPolePair(IirPoleZeroSet& set, Complex pole) {
    set.AddPole(pole);
    set.AddPole(ComplexConjugate(pole));
}

void AddBesselPoles(IirPoleZeroSet& set, uint32_t order) {
    // The rows before order n hold n * n / 4 entries, rounded down: order 5 starts at entry 6,
    // after rows of 1, 1, 2 and 2. The set must be empty on entry, as the loop below counts its
    // poles up to `order`.
    const Complex* entry = g_besselPoles + order * order / 4;
    if (order % 2) set.AddPole(*entry++);
    while (set.poleCount < order) AddPolePair(set, *entry++);
}

// The left half of the unit circle, from the top down. The lower poles mirror the upper ones, so that conjugates match
// to the last bit.
void AddButterworthPoles(IirPoleZeroSet& set, uint32_t order) {
    const uint32_t pairs = order / 2;
    // The angles step by pi / order. Order 3 gives 120 degrees here, then -1, then 240 by
    // mirroring; order 4 starts at 112.5, half a step past the vertical.
    for (uint32_t pair = 0; pair < pairs; ++pair) set.AddPole(UnitPhasor((pair + (order + 1) / 2.0) * kPi / order));
    if (order % 2) set.AddPole(-1.0);
    for (uint32_t pair = pairs; pair-- > 0;) set.AddPole(ComplexConjugate(set.poles[pair]));
}

void MoveOntoChebyshevEllipse(IirPoleZeroSet& set) {
    // For 0.5 dB epsilon is about 0.349. The same two positive factors serve every pole, so
    // conjugates stay exact and real parts stay negative.
    const double epsilon = std::sqrt(std::pow(10.0, kChebyshevRippleDb / 10) - 1.0);
    const double y = std::asinh(1.0 / epsilon) / set.poleCount;
    for (Complex& pole : set.Poles()) pole = {pole.re * std::sinh(y), pole.im * std::cosh(y)};
}

// The analog frequency that the bilinear transform maps to this one.
double Prewarp(double frequency) { return 2.0 * std::tan(kPi * std::min(frequency, kHighestEdge)); }

// Each pole p becomes the two roots h (1 +- t) of s^2 - 2 h s + centre^2.
template <class HalfSum>
void SplitPoles(IirPoleZeroSet& set, double centre, HalfSum halfSumOf) {
    // The span is fixed before the loop, so the poles added here aren't split again. The set ends
    // with twice as many.
    for (Complex& pole : set.Poles()) {
        const Complex h = halfSumOf(pole);
        const Complex t = ComplexSqrt(ComplexSubtract(1.0, ComplexSquare(ComplexDivide(centre, h))));
        pole = ComplexMultiply(h, ComplexAdd(1.0, t));
        set.AddPole(ComplexMultiply(h, ComplexSubtract(1.0, t)));
    }
}

// Maps the left half-plane into the unit circle. s = 0 gives 1, and s = 2i gives i, a quarter of
// the sample rate, which matches Prewarp(0.25) = 2.
Complex Bilinear(Complex s) { return ComplexDivide(ComplexAdd(2.0, s), ComplexSubtract(2.0, s)); }

void PlaceSectionPoles(IirPoleZeroSet& set, double omega, double quality, double angle) {
    // Drops the pair of the previous bisection step. The radius of the new one depends on omega
    // and quality, not on the angle: a higher quality puts it nearer the unit circle.
    set.poleCount = 0;
    AddPolePair(set, ComplexExp({-omega / (2.0 * quality), angle}));
}

Complex SectionResponse(IirPoleZeroSet& set, double omega) {
    Complex numerator[3];
    Complex denominator[3];
    ExpandRoots(set.Zeros(), numerator);
    ExpandRoots(set.Poles(), denominator);
    return EvaluateRational(numerator, denominator, UnitPhasor(omega));
}

}  // namespace

HRESULT DesignPrototype(IirPoleZeroSet& set, FilterKind kind, uint32_t order) {
    // Clearing comes first, so a refused order leaves an empty set.
    set = {};
    if (order == 0 || order > (kind == FILTER_BESSEL ? kMaxBesselOrder : kMaxOrder)) return E_INVALIDARG;
    if (kind == FILTER_BESSEL) {
        AddBesselPoles(set, order);
    } else {
        AddButterworthPoles(set, order);
        if (kind == FILTER_CHEBYSHEV) MoveOntoChebyshevEllipse(set);
    }
    return S_OK;
}

void TransformPrototype(IirPoleZeroSet& set, FilterType type, double low, double high) {
    // Taken now, because SplitPoles doubles the count while the zeros follow the original order.
    // Low-pass and high-pass use only `low` as their edge.
    const uint32_t order = set.poleCount;
    const double w1 = Prewarp(low);
    const double w2 = Prewarp(high);
    const double halfWidth = 0.5 * (w2 - w1);
    const double centre = std::sqrt(w1 * w2);
    switch (type) {
    case FILTER_LOWPASS:
        for (Complex& pole : set.Poles()) pole = ComplexScale(w1, pole);
        break;
    case FILTER_HIGHPASS:
        for (Complex& pole : set.Poles()) pole = ComplexDivide(w1, pole);
        set.AddZeros(0.0, order);
        break;
    case FILTER_BANDPASS:
        SplitPoles(set, centre, [&](Complex pole) { return ComplexScale(halfWidth, pole); });
        set.AddZeros(0.0, order);
        break;
    case FILTER_BANDSTOP:
        SplitPoles(set, centre, [&](Complex pole) { return ComplexDivide(halfWidth, pole); });
        // With both calls there are as many zeros as poles, so ApplyBilinearTransform adds none.
        set.AddZeros({0.0, centre}, order);
        set.AddZeros({0.0, -centre}, order);
        break;
    }
}

// A band-pass of order 2 arrives with 4 poles and 2 zeros at s = 0. Those zeros move to 1, and 2
// more are added at -1.
void ApplyBilinearTransform(IirPoleZeroSet& digital, const IirPoleZeroSet& analog) {
    digital = analog;
    for (Complex& pole : digital.Poles()) pole = Bilinear(pole);
    for (Complex& zero : digital.Zeros()) zero = Bilinear(zero);
    // The analog zeros at infinity land on the Nyquist frequency.
    if (digital.zeroCount < digital.poleCount) digital.AddZeros(-1.0, digital.poleCount - digital.zeroCount);
}

void DesignNotchSection(IirPoleZeroSet& set, double cutoff, double quality) {
    const double omega = 2.0 * kPi * cutoff;
    set = {};
    // Poles and zeros share one angle. The zeros on the unit circle remove the cutoff frequency
    // completely, and the poles inside it largely undo their effect elsewhere.
    PlaceSectionPoles(set, omega, quality, omega);
    set.AddZeros(UnitPhasor(omega), 1);
    set.AddZeros(ComplexConjugate(UnitPhasor(omega)), 1);
}

// The peak lies where the phase is zero. Bisection finds the pole angle that puts it on the wanted frequency.
HRESULT DesignResonatorSection(IirPoleZeroSet& set, double cutoff, double quality) {
    const double omega = 2.0 * kPi * cutoff;
    set = {};
    set.AddZeros(1.0, 1);
    set.AddZeros(-1.0, 1);

    double lower = std::max(omega - 1.0 / quality, 0.0);
    double upper = std::min(omega + 1.0 / quality, kPi);
    double angle = omega;
    for (int step = 0; step < kMaxResonatorSteps; ++step) {
        PlaceSectionPoles(set, omega, quality, angle);
        const Complex response = SectionResponse(set, omega);
        // The tangent of the phase. A positive one means that the peak lies above omega, so the
        // angle just tried becomes the upper end of the bracket, otherwise the lower.
        const double phaseTangent = response.im / response.re;
        if (std::abs(phaseTangent) < kRootTolerance) return S_OK;
        (phaseTangent > 0.0 ? upper : lower) = angle;
        angle = 0.5 * (lower + upper);
    }
    return E_FAIL;
}
