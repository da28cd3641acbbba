// Reference ellipsoids and geodetic datums of the calculator.
//
// Both tables are constant, shared by every object that refers to them and
// never written. Datum indices run from 0 to 22 in the order of the datum list;
// ellipsoid indices from 0 to 21.
#pragma once

#include <array>

namespace kestrin {

/// A reference ellipsoid: name (at most 31 characters), semi-major axis a and
/// semi-minor axis b in metres. The flattening is always derived from a and b.
struct Ellipsoid {
    const char* name;
    double a;
    double b;
};

/// A geodetic datum: name (at most 31 characters), index of its ellipsoid and
/// the geocentric translation to WGS 84 in metres (X on WGS 84 = X on the
/// datum + dx, likewise for Y and Z).
struct Datum {
    const char* name;
    int ellipsoid;
    float dx;
    float dy;
    float dz;
};

inline constexpr int kEllipsoidCount = 22;
inline constexpr int kDatumCount = 23;
/// The calculator's datum when nothing else is chosen: "North American 1927".
inline constexpr int kDefaultDatum = 13;
/// The datum a projection object takes for an index outside 0..22: "WGS 1984".
inline constexpr int kFallbackDatum = 22;

extern const std::array<Ellipsoid, kEllipsoidCount> kEllipsoids;
extern const std::array<Datum, kDatumCount> kDatums;

/// Ellipsoid lookup: the entry for an index in 0..21, nullptr otherwise.
const Ellipsoid* findEllipsoid(int index);

/// Datum lookup: the entry for an index in 0..22, nullptr otherwise.
const Datum* findDatum(int index);

/// Flattening f = (a - b) / a of ellipsoid `index` (0..21), computed from the
/// stored axes; NaN for an index outside the table.
double flattening(int index);

} // namespace kestrin
