// Test helpers: the published coefficient tables in double and a GeographicLib synthesis.
#pragma once

// The published coefficient tables as read from the shared data folder, in double precision,
// and an independent synthesis of the field from them with GeographicLib.

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/SphericalHarmonic.hpp>

#include <array>
#include <string>
#include <vector>

namespace kestrin::test {

// One published coefficient: g or h of degree n and order m, with its text as printed.
struct PublishedValue {
    char kind; // 'g' or 'h'
    int n;
    int m;
    double value;
};

struct PublishedSets {
    // 21 reference-field sets, 1900.0 ... 2000.0, each a list of 120 values in file order.
    std::vector<std::vector<PublishedValue>> igrf;
    // WMM2000: 168 main-field values and the secular variation of degrees 1 to 12 (zero
    // beyond 8), in file order.
    std::vector<PublishedValue> wmmMain;
    std::vector<PublishedValue> wmmSecular;
    // IGRF-14: 26 sets, 1900.0 ... 2025.0, each of 195 values in file order (zeros beyond
    // degree 10 up to 1995), and the secular variation 2025-2030.
    std::vector<std::vector<PublishedValue>> igrf14;
    std::vector<PublishedValue> igrf14Secular;
    // WMM2025: 168 main-field and 168 secular-variation values in file order.
    std::vector<PublishedValue> wmm2025Main;
    std::vector<PublishedValue> wmm2025Secular;
};

// Reads igrf8.txt, wmm2000.txt, igrf14.txt and wmm2025.txt from `folder`; throws
// std::runtime_error on a malformed line.
PublishedSets readPublishedSets(const std::string& folder);

// The folder of the shared geomagnetic tables.
std::string geomagFolder();

// Gauss coefficients as (n, m) tables: g[n][m] and h[n][m], n, m up to 13.
struct GaussTable {
    double g[14][14] = {};
    double h[14][14] = {};
    int degree = 0;
};

GaussTable toTable(const std::vector<PublishedValue>& values, int degree);

// Field at a point in the local geodetic frame, nT: x north, y east, z down.
struct FieldVector {
    double x = 0;
    double y = 0;
    double z = 0;
    double horizontal() const;
    double total() const;
    double declinationDeg() const;
    double inclinationDeg() const;
};

// The ellipsoids of the geodetic-to-geocentric step: the designed models' (a = 6378.160 km,
// b = 6356.775 km) and WGS 84 (a = 6378.137 km, 1/f = 298.257223563) of the current models.
enum class Earth { Designed, Wgs84 };

// GeographicLib synthesis of a coefficient table (Schmidt semi-normalised, reference radius
// 6371.2 km) on one of those ellipsoids: geodetic to geocentric with GeographicLib::Geocentric,
// potential gradient with SphericalHarmonic, field rotated into the local frame.
class ReferenceField {
public:
    explicit ReferenceField(const GaussTable& table, Earth earth = Earth::Designed);
    // The harmonic keeps pointers into mC and mS.
    ReferenceField(const ReferenceField&) = delete;
    ReferenceField& operator=(const ReferenceField&) = delete;
    FieldVector at(double latitudeDeg, double longitudeDeg, double heightKm) const;

private:
    std::vector<double> mC;
    std::vector<double> mS;
    GeographicLib::Geocentric mEarth;
    GeographicLib::SphericalHarmonic mHarmonic;
};

} // namespace kestrin::test
