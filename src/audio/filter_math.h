// The arithmetic of filter design. The complex operations treat a number and its conjugate alike to the last bit,
// which the pairing of poles relies on.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

struct Complex {
    constexpr Complex(double real = 0.0, double imaginary = 0.0) : re(real), im(imaginary) {}

    double re;
    double im;
};

// Rounding can push a difference that should be 0 just below it.
inline double SafeSqrt(double x) { return x < 0.0 ? 0.0 : std::sqrt(x); }

inline void FlushTinyDouble(double& x, double fullScale = 1.0) {
    if (std::abs(x) < 0x1p-32 * fullScale) x = 0.0;
}

constexpr uint64_t Factorial(uint32_t n) { return n < 2 ? 1 : n * Factorial(n - 1); }

// After the last order comes the first again.
inline void NextPermutation(std::span<uint32_t> indices) { std::ranges::next_permutation(indices); }

constexpr Complex ComplexAdd(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
constexpr Complex ComplexSubtract(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
constexpr Complex ComplexMultiply(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
constexpr Complex ComplexScale(double factor, Complex z) { return {factor * z.re, factor * z.im}; }
constexpr Complex ComplexConjugate(Complex z) { return {z.re, -z.im}; }
constexpr Complex ComplexSquare(Complex z) { return ComplexMultiply(z, z); }
constexpr bool ComplexEquals(Complex a, Complex b) { return a.re == b.re && a.im == b.im; }

constexpr Complex ComplexDivide(Complex a, Complex b) {
    const Complex product = ComplexMultiply(a, ComplexConjugate(b));
    const double norm = b.re * b.re + b.im * b.im;
    return {product.re / norm, product.im / norm};
}

inline double ComplexAbs(Complex z) { return std::hypot(z.re, z.im); }
inline double ComplexDistance(Complex a, Complex b) { return ComplexAbs(ComplexSubtract(a, b)); }
inline Complex UnitPhasor(double angle) { return {std::cos(angle), std::sin(angle)}; }
inline Complex ComplexExp(Complex z) { return ComplexScale(std::exp(z.re), UnitPhasor(z.im)); }
inline void SwapComplex(std::span<Complex> values, size_t a, size_t b) { std::swap(values[a], values[b]); }

// The principal root.
inline Complex ComplexSqrt(Complex z) {
    const double magnitude = ComplexAbs(z);
    const double im = SafeSqrt((magnitude - z.re) / 2);
    return {SafeSqrt((magnitude + z.re) / 2), z.im < 0.0 ? -im : im};
}

// The index of the smallest magnitude among at most 32 values whose bit in `usedMask` is clear, the first of equals;
// sets that bit. With none left -1, and a minimum of 0.
int32_t TakeNearestUnused(std::span<const double> values, uint32_t& usedMask, double& minimum);

// The product of (x - root), constant term first. There is one coefficient more than there are roots.
void ExpandRoots(std::span<const Complex> roots, std::span<Complex> coefficients);
Complex EvaluatePolynomial(std::span<const Complex> coefficients, Complex x);
Complex EvaluateRational(std::span<const Complex> numerator, std::span<const Complex> denominator, Complex x);
