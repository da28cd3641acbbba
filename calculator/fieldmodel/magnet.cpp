// The field model classes: coefficient setup per model and date, and the spherical-harmonic
// synthesis with its Legendre recursion tables.
#include "fieldmodel/magnet.h"

#include "fieldmodel/arctangent.h"
#include "fieldmodel/coefficients.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kestrin {
namespace {

// Squares of the WGS 84 radii, a = 6378.137 km and b = 6356.7523142 km (the polar radius as
// NOAA's geomagnetism software holds it), as the nearest floats, km^2.
constexpr float kWgs84A2 = static_cast<float>(6378.137 * 6378.137);
constexpr float kWgs84B2 = static_cast<float>(6356.7523142 * 6356.7523142);
// Reference radius of the Gauss coefficients, km.
constexpr float kReferenceRadius = 6371.2f;

// The latitude that enters the cosine stays 0.0001 rad away from the poles, so that the
// east component's division by the cosine never meets zero; near a pole it is replaced by
// 1.5706964, the float nearest pi/2 - 0.0001.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPoleGuard = 0.0001f;
constexpr float kNearPole = 1.5706964f;

constexpr int kMaxDegree = 13;

// Copies a failure text with its terminating zero.
template <std::size_t N> void writeMessage(char* buffer, const char (&text)[N]) {
    static_assert(N <= kMessageBufferSize);
    std::memcpy(buffer, text, N);
}

// Four floats handled at once (GCC and Clang vector extension, lowered to scalar code where
// the target has none). The series runs over the orders of a degree four at a time.
typedef float Float4 __attribute__((vector_size(16)));
constexpr int kLanes = 4;
constexpr int kBlocks = (kMaxDegree + 1 + kLanes - 1) / kLanes; // orders 0 ... 13

Float4 loadFloat4(const float* from) {
    Float4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// Constants of the Legendre recursions by degree n and order m. They depend on n and m only
// and are evaluated once, in single precision, from the expressions of the recursions;
// entries outside them stay zero, so that unused lanes give zero.
//   m < n, n >= 3:  p(n,m) = (n + 1) (v slat/n p(n-1,m) - u/(n - 1) p(n-2,m))
//                   q(n,m) = v (slat q(n-1,m) - clat/n p(n-1,m)) - u q(n-2,m)
//                   s = sqrt(n^2 - m^2), u = sqrt((n - 1)^2 - m^2) / s, v = (2n - 1) / s
//   m = n >= 2:     p(n,n) = (1 + 1/n) s clat p(n-1,n-1)
//                   q(n,n) = s (clat q(n-1,n-1) + slat/n p(n-1,n-1)),  s = sqrt(1 - 1/(2n))
// Degrees 1 and 2 of orders 0 and 1 have closed forms. Unrolled from p(1,1) = 2 clat and
// q(1,1) = slat, the diagonal is p(n,n) = D(n) clat^n and q(n,n) = E(n) slat clat^(n-1) with
//   D(1) = 2, E(1) = 1,  D(n) = (1 + 1/n) s D(n-1),  E(n) = s (E(n-1) + D(n-1)/n),
// so that the diagonal of every degree follows from powers of clat at once, off the chain of
// the recursion from degree to degree.
struct RecursionTable {
    Float4 pSlat[kMaxDegree + 1][kBlocks];  // (n + 1) v / n
    Float4 pBack2[kMaxDegree + 1][kBlocks]; // (n + 1) u / (n - 1)
    Float4 qSlat[kMaxDegree + 1][kBlocks];  // v
    Float4 qClat[kMaxDegree + 1][kBlocks];  // v / n
    Float4 qBack2[kMaxDegree + 1][kBlocks]; // u
    float diagonalP[kMaxDegree + 1];        // (1 + 1/n) s
    float diagonalQClat[kMaxDegree + 1];    // s
    float diagonalQSlat[kMaxDegree + 1];    // s / n
    Float4 diagonalPLane[kMaxDegree + 1];   // D(n) in the lane of order n, zeros elsewhere
    Float4 diagonalQLane[kMaxDegree + 1];   // E(n) in the lane of order n, zeros elsewhere

    RecursionTable()
        : pSlat{}, pBack2{}, qSlat{}, qClat{}, qBack2{}, diagonalP{}, diagonalQClat{},
          diagonalQSlat{}, diagonalPLane{}, diagonalQLane{} {
        float d = 2.0f;
        float e = 1.0f;
        for (int n = 1; n <= kMaxDegree; ++n) {
            const float fn = static_cast<float>(n);
            for (int m = 0; m < n && n >= 3; ++m) {
                const float fm = static_cast<float>(m);
                const float s = std::sqrt(fn * fn - fm * fm);
                const float u = std::sqrt((fn - 1.0f) * (fn - 1.0f) - fm * fm) / s;
                const float v = (2.0f * fn - 1.0f) / s;
                const int b = m / kLanes;
                const int lane = m % kLanes;
                pSlat[n][b][lane] = (fn + 1.0f) * v / fn;
                pBack2[n][b][lane] = (fn + 1.0f) * u / (fn - 1.0f);
                qSlat[n][b][lane] = v;
                qClat[n][b][lane] = v / fn;
                qBack2[n][b][lane] = u;
            }
            if (n >= 2) {
                const float s = std::sqrt(1.0f - 0.5f / fn);
                diagonalP[n] = (1.0f + 1.0f / fn) * s;
                diagonalQClat[n] = s;
                diagonalQSlat[n] = s / fn;
                const float previousD = d;
                d = diagonalP[n] * d;
                e = diagonalQClat[n] * e + diagonalQSlat[n] * previousD;
                diagonalPLane[n][n % kLanes] = d;
                diagonalQLane[n][n % kLanes] = e;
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
// the geocentric radius. The east component divides by clat; LimitForm, for a clat that is
// not positive (only a NaN input gives one, as the pole guard keeps it away from zero), takes
// the limit form with q and slat instead.
template <bool LimitForm>
SeriesSums sumSeries(int degree, const float* coefficients, float slat, float clat, float sl1,
                     float cl1, float ratio) {
    const RecursionTable& recursion = recursionTable();
    // Taken now, off the path from the sums to the outputs.
    const float inverseClat = 1.0f / clat;

    // Degree n >= 2 reads its pairs in place: coefficients[n*n - 2 + 2m] and the entry after
    // it hold (g(n,m), h(n,m)) of order m, and (h(n-1,n-1), g(n,0)) for order 0, whose first
    // entry gets no weight. The last block of a degree runs into the next degree, whose
    // entries meet zero p and q. Two blocks would leave the array: the first of degree 1
    // (from index -1) and the last of the highest degree; they come from these copies, with
    // zeros in place of the entries outside the set.
    const int count = degree * (degree + 2);
    const float firstPairs[2 * kLanes] = {0.0f, coefficients[0], coefficients[1], coefficients[2]};
    float lastPairs[2 * kLanes];
    {
        const int start = degree * degree - 2 + 2 * kLanes * (degree / kLanes);
        for (int i = 0; i < 2 * kLanes; ++i)
            lastPairs[i] = start + i < count ? coefficients[start + i] : 0.0f;
    }

    // Weights of the first and second entry of each order's pair: c_m = g cl_m + h sl_m for
    // the north and down sums, e_m = m (g sl_m - h cl_m) for the east sum (without m in the
    // limit form); order 0 has (0, 1) and (0, 0). The sines and cosines of m x longitude grow
    // by rotation from those of the longitude: by one order within the first block, then by
    // four orders from block to block.
    Float4 northFirst[kBlocks];  // cl_m
    Float4 northSecond[kBlocks]; // sl_m
    Float4 eastFirst[kBlocks];   // m sl_m
    Float4 eastSecond[kBlocks];  // -m cl_m
    {
        const float cl2 = cl1 * cl1 - sl1 * sl1;
        const float sl2 = sl1 * cl1 + cl1 * sl1;
        const float cl3 = cl2 * cl1 - sl2 * sl1;
        const float sl3 = sl2 * cl1 + cl2 * sl1;
        const float cl4 = cl3 * cl1 - sl3 * sl1;
        const float sl4 = sl3 * cl1 + cl3 * sl1;
        Float4 cosines = {1.0f, cl1, cl2, cl3};
        Float4 sines = {0.0f, sl1, sl2, sl3};
        Float4 orders = {0.0f, 1.0f, 2.0f, 3.0f};
        // Order 0 meets (unused, g(n,0)): weights (0, 1) and (0, 0).
        const Float4 notOrder0 = {0.0f, 1.0f, 1.0f, 1.0f};
        const Float4 order0 = {1.0f, 0.0f, 0.0f, 0.0f};
        const Float4 factor = LimitForm ? notOrder0 : orders;
        northFirst[0] = cosines * notOrder0;
        northSecond[0] = sines + order0;
        eastFirst[0] = factor * sines;
        eastSecond[0] = -factor * cosines;
        // Lanes of orders beyond a degree meet zero p and q.
        const int blocks = degree / kLanes + 1;
        for (int b = 1; b < blocks; ++b) {
            const Float4 next = sines * cl4 + cosines * sl4;
            cosines = cosines * cl4 - sines * sl4;
            sines = next;
            orders += 4.0f;
            northFirst[b] = cosines;
            northSecond[b] = sines;
            if constexpr (LimitForm) {
                eastFirst[b] = sines;
                eastSecond[b] = -cosines;
            } else {
                eastFirst[b] = orders * sines;
                eastSecond[b] = -orders * cosines;
            }
        }
    }
    // p(n,m) = (n + 1) P(n,m) and q(n,m) = dP(n,m)/dtheta of the geocentric colatitude, by
    // degree and order; a degree writes only its own blocks.
    Float4 p[kMaxDegree + 1][kBlocks];
    Float4 q[kMaxDegree + 1][kBlocks];
    const float sqrt3 = 1.7320508f;
    {
        const float p11 = 2.0f * clat;
        const float q11 = slat;
        p[1][0] = Float4{2.0f * slat, p11, 0.0f, 0.0f};
        q[1][0] = Float4{-clat, q11, 0.0f, 0.0f};
        p[2][0] = Float4{4.5f * slat * slat - 1.5f, 3.0f * sqrt3 * clat * slat,
                         recursion.diagonalP[2] * clat * p11, 0.0f};
        q[2][0] = Float4{-3.0f * clat * slat, sqrt3 * (slat * slat - clat * clat),
                         recursion.diagonalQClat[2] * clat * q11 +
                             recursion.diagonalQSlat[2] * slat * p11,
                         0.0f};
    }
    static constexpr float kInverseNPlus1[kMaxDegree + 1] = {
        1.0f,         1.0f / 2.0f,  1.0f / 3.0f,  1.0f / 4.0f, 1.0f / 5.0f,
        1.0f / 6.0f,  1.0f / 7.0f,  1.0f / 8.0f,  1.0f / 9.0f, 1.0f / 10.0f,
        1.0f / 11.0f, 1.0f / 12.0f, 1.0f / 13.0f, 1.0f / 14.0f};
    // clat^(4b + lane) and slat clat^(4b + lane - 1) for the diagonals.
    Float4 clatPowers[kBlocks];
    Float4 slatClatPowers[kBlocks];
    {
        const float c2 = clat * clat;
        const float c3 = c2 * clat;
        const float c4 = c2 * c2;
        clatPowers[0] = Float4{1.0f, clat, c2, c3};
        slatClatPowers[0] = Float4{0.0f, slat, slat * clat, slat * c2}; // lane 0 unused
        const int blocks = degree / kLanes + 1;
        for (int b = 1; b < blocks; ++b) {
            clatPowers[b] = clatPowers[b - 1] * c4;
            slatClatPowers[b] = b == 1 ? slat * c3 * clatPowers[0] : slatClatPowers[b - 1] * c4;
        }
    }

    // Sums by lane, scaled by (R/r)^(n+2) once per degree (and by 1/(n+1) for the east sum,
    // whose m is in its weights), added across lanes at the end.
    Float4 sumX = {};
    Float4 sumY = {};
    Float4 sumZ = {};
    float rr = ratio * ratio;
    for (int n = 1; n <= degree; ++n) {
        rr *= ratio; // (R/r)^(n+2)
        const int blocks = n / kLanes + 1;
        if (n >= 3) {
            // The terms of degree n - 2 and the diagonal first, so that each chain from degree
            // n - 1 is one product and one difference.
            for (int b = 0; b < blocks - 1; ++b) {
                const Float4 pBack = recursion.pBack2[n][b] * p[n - 2][b];
                const Float4 qBack = recursion.qBack2[n][b] * q[n - 2][b];
                p[n][b] = recursion.pSlat[n][b] * slat * p[n - 1][b] - pBack;
                q[n][b] = recursion.qSlat[n][b] * slat * q[n - 1][b] -
                          recursion.qClat[n][b] * clat * p[n - 1][b] - qBack;
            }
            // The last block holds the diagonal, in the lane of order n, where every other term
            // is zero. Degrees n - 1 and n - 2 may end a block earlier: zeros then, rather than
            // zero blocks stored for the purpose.
            const int b = blocks - 1;
            const Float4 zero = {};
            const Float4 p1 = n % kLanes != 0 ? p[n - 1][b] : zero;
            const Float4 q1 = n % kLanes != 0 ? q[n - 1][b] : zero;
            const Float4 p2 = n % kLanes >= 2 ? p[n - 2][b] : zero;
            const Float4 q2 = n % kLanes >= 2 ? q[n - 2][b] : zero;
            const Float4 pBack =
                recursion.pBack2[n][b] * p2 - recursion.diagonalPLane[n] * clatPowers[b];
            const Float4 qBack =
                recursion.qBack2[n][b] * q2 - recursion.diagonalQLane[n] * slatClatPowers[b];
            p[n][b] = recursion.pSlat[n][b] * slat * p1 - pBack;
            q[n][b] = recursion.qSlat[n][b] * slat * q1 - recursion.qClat[n][b] * clat * p1 - qBack;
        }

        Float4 x = {};
        Float4 y = {};
        Float4 z = {};
        for (int b = 0; b < blocks; ++b) {
            const float* pairs = n == 1 ? firstPairs
                                 : n == degree && b == blocks - 1
                                     ? lastPairs
                                     : coefficients + (n * n - 2 + 2 * kLanes * b);
            const Float4 low = loadFloat4(pairs);
            const Float4 high = loadFloat4(pairs + kLanes);
            const Float4 first = __builtin_shufflevector(low, high, 0, 2, 4, 6);
            const Float4 second = __builtin_shufflevector(low, high, 1, 3, 5, 7);
            const Float4 north = first * northFirst[b] + second * northSecond[b];
            const Float4 east = first * eastFirst[b] + second * eastSecond[b];
            x += north * q[n][b];
            z += north * p[n][b];
            if constexpr (LimitForm)
                y += east * q[n][b];
            else
                y += east * p[n][b];
        }
        sumX += rr * x;
        sumZ += rr * z;
        if constexpr (LimitForm)
            sumY += rr * y;
        else
            sumY += rr * kInverseNPlus1[n] * y;
    }
    const float bx = (sumX[0] + sumX[1]) + (sumX[2] + sumX[3]);
    const float by = (sumY[0] + sumY[1]) + (sumY[2] + sumY[3]);
    const float bz = -((sumZ[0] + sumZ[1]) + (sumZ[2] + sumZ[3]));
    if constexpr (LimitForm)
        return {bx, by * slat, bz};
    else
        return {bx, by * inverseClat, bz};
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

magnet_igrf14::magnet_igrf14(float date_, float longitude_, float latitude_, float elevation_,
                             char* message_buffer_)
    : magnet1(Unset{}) {
    message_buffer = message_buffer_;
    ellipsoid_a2 = kWgs84A2;
    ellipsoid_b2 = kWgs84B2;
    // The slot rule of magnet1; a date outside 1900 <= date < 2025 (or NaN) takes the nearest
    // slot, whose date check then decides.
    const float fifth = std::trunc(date_ * 0.2f);
    const float firstFifth = kIgrf14FirstEpoch / kReferenceEpochStep;
    const int lastSlot = kIgrf14SetCount - 2;
    int slot = 0;
    if (fifth >= firstFifth + lastSlot)
        slot = lastSlot;
    else if (fifth >= firstFifth)
        slot = static_cast<int>(fifth - firstFifth);
    const int epoch = kIgrf14FirstEpoch + kReferenceEpochStep * slot;

    const auto first = igrf14Set(slot);
    const auto second = igrf14Set(slot + 1);
    std::copy(first.begin(), first.end(), first_set);
    std::copy(second.begin(), second.end(), second_set);

    char name[12] = {'I', 'G', 'R', 'F', '1', '4', '-'};
    name[7] = static_cast<char>('0' + epoch / 1000);
    name[8] = static_cast<char>('0' + epoch / 100 % 10);
    name[9] = static_cast<char>('0' + epoch / 10 % 10);
    name[10] = static_cast<char>('0' + epoch % 10);
    model_name.assign(name, 11);

    base_epoch = static_cast<float>(epoch);
    min_date = base_epoch;
    max_date = base_epoch;
    min_elevation = -1.0f;
    max_elevation = 600.0f;
    first_degree = epoch <= kIgrf14LastDegree10Epoch ? kReferenceDegree : kIgrf14Degree;
    second_degree =
        epoch + kReferenceEpochStep <= kIgrf14LastDegree10Epoch ? kReferenceDegree : kIgrf14Degree;

    date = date_;
    longitude = longitude_;
    latitude = latitude_;
    elevation = elevation_;
    calculate(message_buffer);
}

void magnet_igrf14::adjust_coefficients() {
    // Linear interpolation as weights of the two sets, so that both ends of the slot give
    // their set exactly: the IGRF-14 values carry decimals, and the difference of two such
    // floats (the form of magnet1) is not always exact. The slot 1995-2000 runs from a set of
    // degree 10 to one of degree 13, whose higher degrees grow from zero.
    const float f = (date - base_epoch) / 5.0f;
    const float g = 1.0f - f;
    used_degree = std::max(first_degree, second_degree);
    const int count = coefficientCount(used_degree);
    for (int i = 0; i < count; ++i)
        coefficients[i] = g * first_set[i] + f * second_set[i];
}

magnet_wmm2025::magnet_wmm2025(float date_, float longitude_, float latitude_, float elevation_,
                               char* message_buffer_)
    : magnet1(Unset{}) {
    message_buffer = message_buffer_;
    ellipsoid_a2 = kWgs84A2;
    ellipsoid_b2 = kWgs84B2;
    const auto main = wmm2025MainField();
    const auto secular = wmm2025SecularVariation();
    std::copy(main.begin(), main.end(), first_set);
    std::copy(secular.begin(), secular.end(), second_set);

    model_name = "WMM2025";
    base_epoch = 2025.0f;
    min_date = 2025.0f;
    max_date = 2030.0f;
    min_elevation = -1.0f;
    max_elevation = 600.0f;
    first_degree = kWmm2025Degree;
    second_degree = kWmm2025Degree;

    date = date_;
    longitude = longitude_;
    latitude = latitude_;
    elevation = elevation_;
    calculate(message_buffer);
}

void magnet_wmm2025::adjust_coefficients() {
    const float t = date - base_epoch;
    const int count = coefficientCount(first_degree);
    for (int i = 0; i < count; ++i)
        coefficients[i] = first_set[i] + t * second_set[i];
    used_degree = first_degree;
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
    field_of(coefficients, used_degree, x, y, z);
}

void magnet1::field_of(const float* set, int degree_, float& north, float& east,
                       float& down) const {
    float slat = std::sin(latitude);
    float clat = std::cos(latitude);
    if (kHalfPi - latitude < kPoleGuard || latitude + kHalfPi < kPoleGuard)
        clat = std::cos(kNearPole);
    const float sl1 = std::sin(longitude);
    const float cl1 = std::cos(longitude);

    // Geocentric radius r of the point and the angle between the geodetic and geocentric
    // verticals (cd, sd are its cosine and sine).
    const float a2 = ellipsoid_a2;
    const float b2 = ellipsoid_b2;
    const float aa = a2 * clat * clat;
    const float bb = b2 * slat * slat;
    const float cc = aa + bb;
    const float dd = std::sqrt(cc);
    const float r = std::sqrt(elevation * (elevation + 2.0f * dd) + (a2 * aa + b2 * bb) / cc);
    const float cd = (elevation + dd) / r;
    const float sd = (a2 - b2) / dd * slat * clat / r;
    {
        const float geodeticSlat = slat;
        slat = slat * cd - clat * sd;
        clat = clat * cd + geodeticSlat * sd;
    }
    const float ratio = kReferenceRadius / r;

    const int degree = std::clamp(static_cast<int>(degree_), 1, kMaxDegree);
    const bool limitForm = !(clat > 0.0f);
    const SeriesSums sums = limitForm ? sumSeries<true>(degree, set, slat, clat, sl1, cl1, ratio)
                                      : sumSeries<false>(degree, set, slat, clat, sl1, cl1, ratio);

    // Back from the geocentric to the geodetic frame.
    north = sums.x * cd + sums.z * sd;
    east = sums.y;
    down = sums.z * cd - sums.x * sd;
}

float magnet1::declination_change() const {
    // The series is linear in its coefficients, so the series of the rates gives the rates of
    // the components; then dD/dt = (x dy/dt - y dx/dt) / H^2 of D = atan2(y, x).
    float rates[kMaxCoefficients] = {};
    int degree = 0;
    if (max_date == min_date) {
        // Interpolating slot model: the two sets five years apart.
        degree = std::clamp(static_cast<int>(std::max(first_degree, second_degree)), 1, kMaxDegree);
        const int count = coefficientCount(degree);
        for (int i = 0; i < count; ++i)
            rates[i] = (second_set[i] - first_set[i]) / 5.0f;
    } else {
        degree = std::clamp(static_cast<int>(second_degree), 1, kMaxDegree);
        const int count = coefficientCount(degree);
        std::copy(second_set, second_set + count, rates);
    }
    float north = 0.0f, east = 0.0f, down = 0.0f;
    field_of(coefficients, std::clamp(static_cast<int>(used_degree), 1, kMaxDegree), north, east,
             down);
    float northRate = 0.0f, eastRate = 0.0f, downRate = 0.0f;
    field_of(rates, degree, northRate, eastRate, downRate);
    const float h2 = north * north + east * east;
    if (!(h2 >= 1e-8f))
        return std::numeric_limits<float>::quiet_NaN();
    return (north * eastRate - east * northRate) / h2;
}

void magnet1::derive_elements() {
    horizontal = std::sqrt(x * x + y * y);
    total = std::sqrt(x * x + y * y + z * z);
    if (total < 0.0001f) {
        inclination = kUndeterminedAngle;
        declination = kUndeterminedAngle;
        return;
    }
    // Both angles at once; the declination's is of no use where the horizontal field vanishes.
    // Half-angle form D = 2 atan(y / (H + x)). Where the field points nearly south, H + x is
    // the difference of two nearly equal floats and loses its digits; below 200 nT the direct
    // form atan2(y, x), well conditioned near a half turn, is used instead. A flat half turn
    // in that band would be wrong by up to 7 degrees near the south geographic pole (H 13000
    // nT, D -172.7 degrees in 1900), and the half-angle form itself by up to 0.04 degree in
    // single precision. A field pointing due south (y = 0) gives exactly a half turn.
    const bool southward = horizontal + x < 200.0f;
    const AnglePair angles = arctangent2Pair(z, horizontal, y, southward ? x : horizontal + x);
    inclination = angles.first;
    if (horizontal < 0.0001f) {
        declination = kUndeterminedAngle;
        return;
    }
    declination = southward ? angles.second : 2.0f * angles.second;
}

} // namespace kestrin
