#pragma once

// Four-quadrant arctangent of two floats, a faster stand-in for std::atan2(float, float).
//
// The quotient and the series are evaluated in double and rounded to float once, so that the
// result is the correctly rounded arctangent in all but a few cases in 10^4, where it is one
// unit in the last place away: within one or two units of the C library's single-precision
// atan2 over the whole range. Infinities, NaN and two zeros go to the C library and give
// exactly its results. A zero y keeps its sign: atan2(+-0, x > 0) is +-0 and
// atan2(+-0, x < 0) is +-pi rounded to float, 3.14159274f, as in the C library.
//
// Derivation: with a = min(|x|, |y|) and b = max(|x|, |y|), atan(a/b) lies in [0, pi/4].
// Above tan(pi/8) the identity atan(a/b) = pi/4 + atan((a - b)/(a + b)) brings the argument
// back to |t| <= tan(pi/8); a - b and a + b are exact in double for float a and b, so a single
// division gives t. On that interval atan(t) = t + t^3 P(t^2), where P is the degree-6
// Chebyshev approximation of (atan(sqrt(s))/sqrt(s) - 1)/s on 0 <= s <= tan(pi/8)^2 (relative
// error of the whole arctangent below 3e-12, against 3e-8 for half a float unit). The octant
// and quadrant follow from pi/2 - a and pi - a, which lose nothing as a <= pi/2 there.

#include <cmath>

namespace kestrin {

inline float arctangent2(float y, float x) {
    const double ax = std::fabs(static_cast<double>(x));
    const double ay = std::fabs(static_cast<double>(y));
    // NaN, an infinity or both zero: the C library's special cases.
    const double sum = ax + ay;
    if (!(sum > 0.0 && sum < HUGE_VAL))
        return std::atan2(y, x);

    constexpr double kPi = 3.14159265358979323846;
    constexpr double kTanEighthPi = 0.41421356237309504880;
    const bool steep = ay > ax;
    const double a = steep ? ax : ay;
    const double b = steep ? ay : ax;
    double t;
    double base;
    if (a > kTanEighthPi * b) {
        t = (a - b) / (a + b);
        base = 0.25 * kPi;
    } else {
        t = a / b;
        base = 0.0;
    }
    // Estrin's scheme: the three-level tree is shorter than Horner's six steps.
    constexpr double c0 = -0.33333333331439496;
    constexpr double c1 = 0.19999998916690562;
    constexpr double c2 = -0.14285612465275252;
    constexpr double c3 = 0.11107493853432703;
    constexpr double c4 = -0.09028967562110418;
    constexpr double c5 = 0.07135234647464041;
    constexpr double c6 = -0.04043033696147107;
    const double s = t * t;
    const double s2 = s * s;
    const double s4 = s2 * s2;
    const double series = ((c0 + c1 * s) + s2 * (c2 + c3 * s)) + s4 * ((c4 + c5 * s) + s2 * c6);
    double angle = base + (t + t * s * series);
    if (steep)
        angle = 0.5 * kPi - angle;
    if (x < 0.0f)
        angle = kPi - angle;
    return static_cast<float>(std::copysign(angle, static_cast<double>(y)));
}

} // namespace kestrin
