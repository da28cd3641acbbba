// The tables of reference ellipsoids and datums, and lookups by index.
#include "geodesy/datums.h"

#include <limits>

namespace kestrin {

// The axes are the calculator's own figures and are kept as they stand where
// they differ from other published values for the same name: "Walbeck" carries
// the WGS 84 axes with b = 6356752.314245, "International 1967" has
// a = 6378157.5. Entries no datum names are kept so that the indices hold.
const std::array<Ellipsoid, kEllipsoidCount> kEllipsoids = {{
    {"Clarke 1866", 6378206.4, 6356583.8},
    {"Clarke 1880", 6378249.145, 6356514.86955},
    {"Bessel", 6377397.155, 6356078.96284},
    {"International 1967", 6378157.5, 6356772.2},
    {"International 1909", 6378388.0, 6356911.94613},
    {"WGS 72", 6378135.0, 6356750.519915},
    {"Everest", 6377276.3452, 6356075.4133},
    {"WGS 66", 6378145.0, 6356759.769356},
    {"GRS 1980", 6378137.0, 6356752.31414},
    {"WGS 84", 6378137.0, 6356752.31414},
    {"Airy", 6377563.396, 6356256.91},
    {"Modified Everest", 6377304.063, 6356103.039},
    {"Modified Airy", 6377340.189, 6356034.448},
    {"Walbeck", 6378137.0, 6356752.314245},
    {"Southeast Asia", 6378155.0, 6356773.3205},
    {"Australian National", 6378160.0, 6356774.719},
    {"Krassovsky", 6378245.0, 6356863.0188},
    {"Hough", 6378270.0, 6356794.343479},
    {"Mercury 1960", 6378166.0, 6356784.283666},
    {"Modified Mercury 1968", 6378150.0, 6356768.337303},
    {"South American 1969", 6378160.0, 6356774.7192},
    {"Sphere of Radius 6370997m", 6370997.0, 6370997.0},
}};

// Order is the order of the datum list. The shifts are three-parameter
// geocentric translations to WGS 84 (DMA/NIMA TR8350.2 Molodensky parameters;
// tests/calculator/geodesy/published_values_test.cpp lists the rows that keep
// other figures). Camp Area Astro's dz is the published 239 m.
const std::array<Datum, kDatumCount> kDatums = {{
    {"Adindan", 1, -162.0f, -12.0f, 206.0f},
    {"Arc 1950", 1, -143.0f, -90.0f, -294.0f},
    {"Arc 1960", 1, -160.0f, -8.0f, -300.0f},
    {"Australian 1966", 15, -133.0f, -48.0f, 148.0f},
    {"Australian 1984", 15, -134.0f, -48.0f, 149.0f},
    {"Camp Area Astro", 3, -104.0f, -129.0f, 239.0f},
    {"Cape", 1, -136.0f, -108.0f, -292.0f},
    {"European 1950", 4, -87.0f, -98.0f, -121.0f},
    {"European 1979", 3, -86.0f, -98.0f, -119.0f},
    {"Geodetic 1949", 3, 84.0f, -22.0f, 209.0f},
    {"Hong Kong 1963", 3, -156.0f, -271.0f, -189.0f},
    {"Hu Tzu Shan", 3, -634.0f, -549.0f, -201.0f},
    {"Indian", 6, 289.0f, 734.0f, 257.0f},
    {"North American 1927", 0, -8.0f, 160.0f, 176.0f},
    {"North American 1983", 8, 0.0f, 0.0f, 0.0f},
    {"Oman", 1, -346.0f, -1.0f, 224.0f},
    {"Ordnance Survey 1936", 10, 375.0f, -111.0f, 431.0f},
    {"Pulkovo 1942", 16, 27.0f, -135.0f, -89.0f},
    {"South American 1956", 3, -288.0f, 175.0f, -376.0f},
    {"South American 1969", 20, -57.0f, 1.0f, -41.0f},
    {"Tokyo", 2, -128.0f, 481.0f, 664.0f},
    {"WGS 1972", 5, 0.0f, 0.0f, -4.5f},
    {"WGS 1984", 9, 0.0f, 0.0f, 0.0f},
}};

const Ellipsoid* findEllipsoid(int index) {
    if (!(index >= 0 && index < kEllipsoidCount)) {
        return nullptr;
    }
    return &kEllipsoids[static_cast<std::size_t>(index)];
}

const Datum* findDatum(int index) {
    if (!(index >= 0 && index < kDatumCount)) {
        return nullptr;
    }
    return &kDatums[static_cast<std::size_t>(index)];
}

double flattening(int index) {
    const Ellipsoid* ellipsoid = findEllipsoid(index);
    if (ellipsoid == nullptr) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return (ellipsoid->a - ellipsoid->b) / ellipsoid->a;
}

} // namespace kestrin
