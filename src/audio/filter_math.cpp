/*
 * Picks the nearest of a set of candidates and handles complex polynomials, kept with the constant
 * term first. ExpandRoots makes coefficients from roots, EvaluatePolynomial reads them by Horner's
 * rule, and EvaluateRational divides two results, so x must not be a root of the denominator.
 */
#include "audio/filter_math.h"

#include <utility>

int32_t TakeNearestUnused(std::span<const double> values, uint32_t& usedMask, double& minimum) {
    int32_t nearest = -1;
    minimum = 0.0;
    for (int32_t index = 0; index < std::ssize(values); ++index) {
        if (usedMask & (1u << index)) continue;
        const double magnitude = std::abs(values[index]);
        if (nearest < 0 || magnitude < minimum) {
            nearest = index;
            minimum = magnitude;
        }
    }
    if (nearest >= 0) usedMask |= 1u << nearest;
    return nearest;
}

void ExpandRoots(std::span<const Complex> roots, std::span<Complex> coefficients) {
    std::ranges::fill(coefficients, Complex{});
    coefficients[0] = 1.0;
    for (const Complex root : roots) {
        // Holds the old coefficient one power lower, so each root is multiplied in on the spot.
        // Roots 1 and -1 give {1, 0, 0}, {-1, 1, 0}, {-1, 0, 1}.
        Complex lower;
        for (Complex& coefficient : coefficients)
            lower = std::exchange(coefficient, ComplexSubtract(lower, ComplexMultiply(root, coefficient)));
    }
}

Complex EvaluatePolynomial(std::span<const Complex> coefficients, Complex x) {
    Complex sum;
    for (size_t power = coefficients.size(); power-- > 0;)
        sum = ComplexAdd(ComplexMultiply(sum, x), coefficients[power]);
    return sum;
}

Complex EvaluateRational(std::span<const Complex> numerator, std::span<const Complex> denominator, Complex x) {
    return ComplexDivide(EvaluatePolynomial(numerator, x), EvaluatePolynomial(denominator, x));
}
