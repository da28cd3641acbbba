// A fast four-quadrant arctangent of two float pairs at once, for the field angles.
#pragma once

// Four-quadrant arctangent of two floats, a faster stand-in for std::atan2(float, float),
// evaluated for two pairs at once (the inclination and the declination of one field).
//
// The quotient and the series are evaluated in double and rounded to float once, so that the
// result is the correctly rounded arctangent in all but a few cases in 10^4, where it is one
// unit in the last place away: within one or two units of the C library's single-precision
// atan2 over the whole range. Infinities, NaN and two zeros go to the C library and give
// exactly its results (for both pairs, when one of them has such a value). A zero y keeps its sign:
// atan2(+-0, x > 0) is +-0 and atan2(+-0, x < 0) is +-pi rounded to float, 3.14159274f, as in the C
// library.
//
// Derivation: with a = min(|x|, |y|) and b = max(|x|, |y|), atan(a/b) lies in [0, pi/4].
// Above tan(pi/8) the identity atan(a/b) = pi/4 + atan((a - b)/(a + b)) brings the argument
// back to |t| <= tan(pi/8); a - b and a + b are exact in double for float a and b, so a single
// division gives t. On that interval atan(t) = t + t^3 P(t^2), where P is the degree-6
// Chebyshev approximation of (atan(sqrt(s))/sqrt(s) - 1)/s on 0 <= s <= tan(pi/8)^2 (relative
// error of the whole arctangent below 3e-12, against 3e-8 for half a float unit). The octant
// and quadrant follow from pi/2 - a and pi - a, which lose nothing as a <= pi/2 there.
//
// The two pairs share the two lanes of one double vector, and every choice is a bit mask
// rather than a branch: the octant of a field direction is random from call to call.

#include <bit>
#include <cmath>
#include <cstdint>

namespace kestrin {

struct AnglePair {
    float first;
    float second;
};

// atan2(y0, x0) and atan2(y1, x1).
inline AnglePair arctangent2Pair(float y0, float x0, float y1, float x1) {
    typedef double Double2 __attribute__((vector_size(16)));
    using Mask2 = decltype(Double2{} < Double2{});
    const auto bits = [](Double2 v) { return std::bit_cast<Mask2>(v); };
    const auto value = [](Mask2 m) { return std::bit_cast<Double2>(m); };
    const auto select = [&](Mask2 m, Double2 ifSet, Double2 ifClear) {
        return value((bits(ifSet) & m) | (bits(ifClear) & ~m));
    };
    const auto broadcast = [](double d) { return Double2{d, d}; };

    const Double2 y = {static_cast<double>(y0), static_cast<double>(y1)};
    const Double2 x = {static_cast<double>(x0), static_cast<double>(x1)};
    const Mask2 signBit = bits(broadcast(-0.0));
    const Double2 ax = value(bits(x) & ~signBit);
    const Double2 ay = value(bits(y) & ~signBit);
    // NaN, an infinity or both zero: the C library's special cases.
    const Double2 sum = ax + ay;
    const Mask2 regular = (sum > broadcast(0.0)) & (sum < broadcast(HUGE_VAL));
    if (!(regular[0] && regular[1]))
        return {std::atan2(y0, x0), std::atan2(y1, x1)};

    constexpr double kPi = 3.14159265358979323846;
    constexpr double kTanEighthPi = 0.41421356237309504880;
    const Mask2 steep = ay > ax;
    const Double2 a = select(steep, ax, ay);
    const Double2 b = select(steep, ay, ax);
    const Mask2 upper = a > broadcast(kTanEighthPi) * b;
    const Double2 t = (a - value(bits(b) & upper)) / (b + value(bits(a) & upper));
    const Double2 base = value(bits(broadcast(0.25 * kPi)) & upper);
    // Estrin's scheme: the three-level tree is shorter than Horner's six steps.
    const Double2 c0 = broadcast(-0.33333333331439496);
    const Double2 c1 = broadcast(0.19999998916690562);
    const Double2 c2 = broadcast(-0.14285612465275252);
    const Double2 c3 = broadcast(0.11107493853432703);
    const Double2 c4 = broadcast(-0.09028967562110418);
    const Double2 c5 = broadcast(0.07135234647464041);
    const Double2 c6 = broadcast(-0.04043033696147107);
    const Double2 s = t * t;
    const Double2 s2 = s * s;
    const Double2 s4 = s2 * s2;
    const Double2 series = ((c0 + c1 * s) + s2 * (c2 + c3 * s)) + s4 * ((c4 + c5 * s) + s2 * c6);
    Double2 angle = base + (t + t * s * series); // in [0, pi/4]
    // pi/2 - angle where steep, then pi - angle where x < 0 (not for -0: atan2(y, -0) is
    // +-pi/2), then the sign of y.
    angle = value(bits(broadcast(0.5 * kPi)) & steep) + value(bits(angle) ^ (signBit & steep));
    const Mask2 left = x < broadcast(0.0);
    angle = value(bits(broadcast(kPi)) & left) + value(bits(angle) ^ (signBit & left));
    angle = value(bits(angle) | (bits(y) & signBit));
    return {static_cast<float>(angle[0]), static_cast<float>(angle[1])};
}

inline float arctangent2(float y, float x) {
    return arctangent2Pair(y, x, y, x).first;
}

} // namespace kestrin
