#include "magnet.h"

#include "coefficients.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrin {
namespace {

// Squares of the equatorial and polar radii of the ellipsoid (6378.160 km and 6356.775 km),
// as the nearest floats, km^2.
constexpr float kA2 = 40680924.0f;
constexpr float kB2 = 40408588.0f;
// Reference radius of the Gauss coefficients, km.
constexpr float kReferenceRadius = 6371.2f;

// The latitude that enters the cosine stays 0.0001 rad away from the poles, so that the
// east component's division by the cosine never meets zero; near a pole it is replaced by
// 1.5706964, the float nearest pi/2 - 0.0001.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPoleGuard = 0.0001f;
constexpr float kNearPole = 1.5706964f;
constexpr float kPi = 3.1415927f;

constexpr int kMaxDegree = 12;
// Terms of the synthesis at degree N: N(N+3)/2 (all (n, m) with 1 <= n <= N, 0 <= m <= n).
constexpr int kMaxTerms = kMaxDegree * (kMaxDegree + 3) / 2;

// Copies a failure text with its terminating zero.
template <std::size_t N> void writeMessage(char* buffer, const char (&text)[N]) {
    static_assert(N <= kMessageBufferSize);
    std::memcpy(buffer, text, N);
}

// Constants of the Legendre recursions for each term k (from 1) of the synthesis, which runs
// through (n, m) by degree and then by order. They depend on n and m only and are evaluated
// once, in single precision, from the expressions of the recursions:
//   m < n:  p_k = (n + 1) (v slat/n p_i - u/(n - 1) p_j),  q_k = v (slat q_i - clat/n p_i) - u q_j
//           s = sqrt(n^2 - m^2), u = sqrt((n - 1)^2 - m^2) / s, v = (2n - 1) / s,
//           i = k - n (degree n - 1, order m), j = k - 2n + 1 (degree n - 2, order m)
//   m = n:  p_k = (1 + 1/m) s clat p_j,  q_k = s (clat q_j + slat/m p_j)
//           s = sqrt(1 - 1/(2m)), j = k - n - 1 (degree n - 1, order n - 1)
// The first four terms (degrees 1 and 2, orders 0 and 1) have closed forms.
struct RecursionTerm {
    float pFirst;  // (n + 1) v / n: factor of slat p_i;   m = n: (1 + 1/m) s, of clat p_j
    float pSecond; // (n + 1) u / (n - 1): factor of p_j
    float qFirst;  // v: factor of slat q_i;                m = n: s, of clat q_j
    float qSecond; // v / n: factor of clat p_i;            m = n: s / m, of slat p_j
    float qThird;  // u: factor of q_j
    float yFactor; // m / (n + 1), factor of the east component
};

struct RecursionTable {
    RecursionTerm term[kMaxTerms + 1];

    RecursionTable() : term{} {
        int k = 0;
        for (int n = 1; n <= kMaxDegree; ++n) {
            for (int m = 0; m <= n; ++m) {
                ++k;
                RecursionTerm& t = term[k];
                const float fn = static_cast<float>(n);
                const float fm = static_cast<float>(m);
                t.yFactor = fm / (fn + 1.0f);
                if (k < 5)
                    continue;
                if (m == n) {
                    const float s = std::sqrt(1.0f - 0.5f / fm);
                    t.pFirst = (1.0f + 1.0f / fm) * s;
                    t.qFirst = s;
                    t.qSecond = s / fm;
                } else {
                    const float s = std::sqrt(fn * fn - fm * fm);
                    const float u = std::sqrt((fn - 1.0f) * (fn - 1.0f) - fm * fm) / s;
                    const float v = (2.0f * fn - 1.0f) / s;
                    t.pFirst = (fn + 1.0f) * v / fn;
                    t.pSecond = (fn + 1.0f) * u / (fn - 1.0f);
                    t.qFirst = v;
                    t.qSecond = v / fn;
                    t.qThird = u;
                }
            }
        }
    }
};

// Built on first use rather than at static initialisation, so that a model constructed by
// another translation unit's static initialiser finds it ready.
const RecursionTable& recursionTable() {
    static const RecursionTable table;
    return table;
}

// Field components in the geocentric frame (north, east, down), nT.
struct SeriesSums {
    float x;
    float y;
    float z;
};

// The series up to `degree` at the geocentric sine and cosine of the latitude (slat, clat),
// the sine and cosine of the longitude (sl1, cl1) and the ratio of the reference radius to
// the geocentric radius. LimitForm selects the east component's limit form (see below).
template <bool LimitForm>
SeriesSums sumSeries(int degree, const float* coefficients, float slat, float clat, float sl1,
                     float cl1, float ratio) {
    const RecursionTable& recursion = recursionTable();
    // p_k = (n + 1) P(n,m) and q_k = dP(n,m)/dtheta of the geocentric colatitude for the
    // terms k = 1, 2, ... in the order of the coefficients; index from 1.
    float p[kMaxTerms + 1];
    float q[kMaxTerms + 1];
    float sl[kMaxDegree + 1];
    float cl[kMaxDegree + 1];
    const float sqrt3 = 1.7320508f;
    p[1] = 2.0f * slat;
    p[2] = 2.0f * clat;
    p[3] = 4.5f * slat * slat - 1.5f;
    p[4] = 3.0f * sqrt3 * clat * slat;
    q[1] = -clat;
    q[2] = slat;
    q[3] = -3.0f * clat * slat;
    q[4] = sqrt3 * (slat * slat - clat * clat);
    // sin and cos of m x longitude grow by rotation from those of the longitude alone.
    sl[1] = sl1;
    cl[1] = cl1;

    // Sums by degree: each degree's terms are added up first and scaled by (R/r)^(n+2) once;
    // the degrees' sums are independent of each other. The east component divides by the
    // cosine of the geocentric latitude; where that cosine is not positive (only a NaN input,
    // as the pole guard keeps it away from zero) the limit form with q and slat applies.
    float bx = 0.0f;
    float byP = 0.0f; // east sum with m/(n+1) p, divided by clat at the end
    float byQ = 0.0f; // east sum with q, times slat at the end
    float bz = 0.0f;
    const float* g = coefficients;
    float rr = ratio * ratio;
    int k = 0;
    for (int n = 1; n <= degree; ++n) {
        rr *= ratio; // (R/r)^(n+2)
        // order 0
        ++k;
        if (k >= 5) {
            const RecursionTerm& t = recursion.term[k];
            p[k] = t.pFirst * slat * p[k - n] - t.pSecond * p[k - 2 * n + 1];
            q[k] = t.qFirst * slat * q[k - n] - t.qSecond * clat * p[k - n] -
                   t.qThird * q[k - 2 * n + 1];
        }
        float sx = g[0] * q[k];
        float sz = g[0] * p[k];
        float syP = 0.0f;
        float syQ = 0.0f;
        g += 1;
        for (int m = 1; m <= n; ++m) {
            ++k;
            const RecursionTerm& t = recursion.term[k];
            if (k >= 5) {
                if (m == n) {
                    p[k] = t.pFirst * clat * p[k - n - 1];
                    q[k] = t.qFirst * clat * q[k - n - 1] + t.qSecond * slat * p[k - n - 1];
                    sl[m] = sl[m - 1] * cl1 + cl[m - 1] * sl1;
                    cl[m] = cl[m - 1] * cl1 - sl[m - 1] * sl1;
                } else {
                    p[k] = t.pFirst * slat * p[k - n] - t.pSecond * p[k - 2 * n + 1];
                    q[k] = t.qFirst * slat * q[k - n] - t.qSecond * clat * p[k - n] -
                           t.qThird * q[k - 2 * n + 1];
                }
            }
            const float c = g[0] * cl[m] + g[1] * sl[m];
            const float e = g[0] * sl[m] - g[1] * cl[m];
            sx += c * q[k];
            sz += c * p[k];
            if constexpr (LimitForm)
                syQ += e * q[k];
            else
                syP += e * t.yFactor * p[k];
            g += 2;
        }
        bx += rr * sx;
        bz -= rr * sz;
        byP += rr * syP;
        byQ += rr * syQ;
    }
    if constexpr (LimitForm)
        return {bx, byQ * slat, bz};
    else
        return {bx, byP / clat, bz};
}

} // namespace

magnet1::magnet1(float date_, float longitude_, float latitude_, float elevation_,
                 char* message_buffer_)
    : message_buffer(message_buffer_) {
    // Slot epoch E = 5 x trunc(date x 0.2). Outside 1900 <= date < 2000 there is no pair of
    // sets for E and E + 5, so the nearest slot is taken and the date check reports the date.
    const float fifth = std::trunc(date_ * 0.2f);
    const float firstFifth = kReferenceFirstEpoch / kReferenceEpochStep;
    const int lastSlot = kReferenceSetCount - 2;
    int slot = 0;
    if (fifth >= firstFifth + lastSlot)
        slot = lastSlot;
    else if (fifth >= firstFifth)
        slot = static_cast<int>(fifth - firstFifth);
    const int epoch = kReferenceFirstEpoch + kReferenceEpochStep * slot;

    const auto first = referenceFieldSet(slot);
    const auto second = referenceFieldSet(slot + 1);
    std::copy(first.begin(), first.end(), first_set);
    std::copy(second.begin(), second.end(), second_set);

    char name[8];
    name[0] = 'D';
    name[1] = 'G';
    name[2] = 'R';
    name[3] = 'F';
    name[4] = static_cast<char>('0' + epoch % 100 / 10);
    name[5] = static_cast<char>('0' + epoch % 10);
    model_name.assign(name, 6);

    base_epoch = static_cast<float>(epoch);
    min_date = base_epoch;
    max_date = base_epoch;
    min_elevation = -1.0f;
    max_elevation = 600.0f;
    first_degree = kReferenceDegree;
    second_degree = 0;

    date = date_;
    longitude = longitude_;
    latitude = latitude_;
    elevation = elevation_;
    calculate(message_buffer);
}

magnet2::magnet2(float date_, float longitude_, float latitude_, float elevation_,
                 char* message_buffer_)
    : magnet1(Unset{}) {
    message_buffer = message_buffer_;
    const auto main = wmm2000MainField();
    const auto secular = wmm2000SecularVariation();
    std::copy(main.begin(), main.end(), first_set);
    std::copy(secular.begin(), secular.end(), second_set);

    model_name = "WMM2000";
    base_epoch = 2000.0f;
    min_date = 2000.0f;
    max_date = 2005.0f;
    min_elevation = -1.0f;
    max_elevation = 600.0f;
    first_degree = kWmmMainDegree;
    second_degree = kWmmSecularDegree;

    date = date_;
    longitude = longitude_;
    latitude = latitude_;
    elevation = elevation_;
    calculate(message_buffer);
}

bool magnet1::calculate(char* buffer) {
    // Both limits inclusive; the negated comparison also rejects NaN.
    if (elevation > max_elevation || !(elevation >= min_elevation)) {
        writeMessage(buffer, kElevationMessage);
        return false;
    }
    // A magnet1 keeps max_date == min_date and accepts [E, E + 5]; a magnet2 accepts
    // [min_date, max_date]. NaN passes none of the comparisons.
    bool dateOk = false;
    if (date < min_date)
        dateOk = false;
    else if (date <= max_date)
        dateOk = true;
    else
        dateOk = max_date == min_date && date <= max_date + 5.0f;
    if (!dateOk) {
        writeMessage(buffer, kDateMessage);
        return false;
    }
    adjust_coefficients();
    synthesize_field();
    derive_elements();
    return true;
}

void magnet1::adjust_coefficients() {
    // Linear interpolation; at date = E + 5 the factor is 1 and the next epoch's set results
    // exactly (first + (second - first) with an exact difference).
    const float f = (date - base_epoch) / 5.0f;
    used_degree = first_degree;
    const int count = coefficientCount(kReferenceDegree);
    for (int i = 0; i < count; ++i)
        coefficients[i] = first_set[i] + f * (second_set[i] - first_set[i]);
}

void magnet2::adjust_coefficients() {
    // The secular variation reaches degree 8 (80 values), the main field degree 12 (168).
    const float t = date - base_epoch;
    const int secularCount = coefficientCount(second_degree);
    const int mainCount = coefficientCount(first_degree);
    for (int i = 0; i < secularCount; ++i)
        coefficients[i] = first_set[i] + t * second_set[i];
    for (int i = secularCount; i < mainCount; ++i)
        coefficients[i] = first_set[i];
    used_degree = first_degree;
}

// Spherical-harmonic synthesis of the field of the Schmidt semi-normalised coefficients,
// with the recursions of the NGDC synthesis routine (Malin and Barraclough, "An algorithm for
// synthesizing the geomagnetic field", Computers & Geosciences 7, 401-405, 1981): the arrays
// p and q carry (n+1) P(n,m) and dP(n,m)/dtheta of the geocentric colatitude, and the sines
// and cosines of m x longitude grow by rotation from those of the longitude alone. The point
// is taken from geodetic to geocentric coordinates first and the field rotated back at the
// end.
void magnet1::synthesize_field() {
    float slat = std::sin(latitude);
    float clat = std::cos(latitude);
    if (kHalfPi - latitude < kPoleGuard || latitude + kHalfPi < kPoleGuard)
        clat = std::cos(kNearPole);
    const float sl1 = std::sin(longitude);
    const float cl1 = std::cos(longitude);

    // Geocentric radius r of the point and the angle between the geodetic and geocentric
    // verticals (cd, sd are its cosine and sine).
    const float aa = kA2 * clat * clat;
    const float bb = kB2 * slat * slat;
    const float cc = aa + bb;
    const float dd = std::sqrt(cc);
    const float r = std::sqrt(elevation * (elevation + 2.0f * dd) + (kA2 * aa + kB2 * bb) / cc);
    const float cd = (elevation + dd) / r;
    const float sd = (kA2 - kB2) / dd * slat * clat / r;
    {
        const float geodeticSlat = slat;
        slat = slat * cd - clat * sd;
        clat = clat * cd + geodeticSlat * sd;
    }
    const float ratio = kReferenceRadius / r;

    const int degree = std::clamp(static_cast<int>(used_degree), 1, kMaxDegree);
    const bool limitForm = !(clat > 0.0f);
    const SeriesSums sums =
        limitForm ? sumSeries<true>(degree, coefficients, slat, clat, sl1, cl1, ratio)
                  : sumSeries<false>(degree, coefficients, slat, clat, sl1, cl1, ratio);

    // Back from the geocentric to the geodetic frame.
    x = sums.x * cd + sums.z * sd;
    y = sums.y;
    z = sums.z * cd - sums.x * sd;
}

void magnet1::derive_elements() {
    horizontal = std::sqrt(x * x + y * y);
    total = std::sqrt(x * x + y * y + z * z);
    if (total < 0.0001f) {
        inclination = kUndeterminedAngle;
        declination = kUndeterminedAngle;
        return;
    }
    inclination = std::atan2(z, horizontal);
    if (horizontal < 0.0001f) {
        declination = kUndeterminedAngle;
        return;
    }
    // Half-angle form D = 2 atan(y / (H + x)). Where the field points nearly south, H + x is
    // the difference of two nearly equal floats and loses its digits; below 200 nT the direct
    // form atan2(y, x), well conditioned near a half turn, is used instead. A flat half turn
    // in that band would be wrong by up to 7 degrees near the south geographic pole (H 13000
    // nT, D -172.7 degrees in 1900), and the half-angle form itself by up to 0.04 degree in
    // single precision. A field pointing due south (y = 0) gives exactly a half turn.
    if (horizontal + x < 200.0f)
        declination = std::atan2(y, x);
    else
        declination = 2.0f * std::atan2(y, horizontal + x);
}

} // namespace kestrin
