// Reading the published coefficient tables, and the field synthesis with GeographicLib.
#include "published_sets.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrin::test {
namespace {

// Equatorial and polar axes of the designed models' ellipsoid in km; the constructor of
// ReferenceField turns them into the flattening (kA - kB) / kA for GeographicLib::Geocentric.
constexpr double kA = 6378.160;             // km
constexpr double kB = 6356.775;             // km
// Serves both as the reference radius of the harmonic sum and as the factor that turns its
// gradient into the field in `at`.
constexpr double kReferenceRadius = 6371.2; // km

// Returns every line of the file except empty ones and those starting with '#', and throws if the
// file cannot be opened; igrf8.txt and wmm2000.txt are read through it.
std::vector<std::string> dataLines(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

} // namespace

std::string geomagFolder() {
    return std::string(SHARED_DATA_DIR) + "/geomag";
}

PublishedSets readPublishedSets(const std::string& folder) {
    PublishedSets sets;
    // Each igrf8.txt line is kind, n, m and then one value per epoch: the k-th value goes to set
    // k, so "g 1 0 v0 ... v20" gives igrf[k] the entry {'g', 1, 0, vk}. Fewer than 21 values
    // throws, and anything after the 21st is ignored.
    sets.igrf.resize(21);
    for (const auto& line : dataLines(folder + "/igrf8.txt")) {
        std::istringstream fields(line);
        PublishedValue v{};
        fields >> v.kind >> v.n >> v.m;
        for (auto& epochSet : sets.igrf) {
            if (!(fields >> v.value))
                throw std::runtime_error("short line in igrf8.txt: " + line);
            epochSet.push_back(v);
        }
    }
    for (const auto& line : dataLines(folder + "/wmm2000.txt")) {
        std::istringstream fields(line);
        int n = 0, m = 0;
        double g = 0, h = 0, gdot = 0, hdot = 0;
        if (!(fields >> n >> m >> g >> h >> gdot >> hdot))
            throw std::runtime_error("bad line in wmm2000.txt: " + line);
        sets.wmmMain.push_back({'g', n, m, g});
        sets.wmmSecular.push_back({'g', n, m, gdot});
        // Only m > 0 has an h term, so a row with m = 0 adds one entry to each list and every
        // other row adds two.
        if (m > 0) {
            sets.wmmMain.push_back({'h', n, m, h});
            sets.wmmSecular.push_back({'h', n, m, hdot});
        }
    }
    sets.igrf14.resize(26);
    {
        std::ifstream in(folder + "/igrf14.txt");
        if (!in)
            throw std::runtime_error("cannot open igrf14.txt");
        for (std::string line; std::getline(in, line);) {
            // Only lines starting with "g " or "h " carry coefficients; after the 26 epoch values,
            // one further value must follow and becomes the secular variation.
            if (line.size() < 2 || (line[0] != 'g' && line[0] != 'h') || line[1] != ' ')
                continue; // comments and the two heading lines
            std::istringstream fields(line);
            PublishedValue v{};
            fields >> v.kind >> v.n >> v.m;
            for (auto& epochSet : sets.igrf14) {
                if (!(fields >> v.value))
                    throw std::runtime_error("short line in igrf14.txt: " + line);
                epochSet.push_back(v);
            }
            if (!(fields >> v.value))
                throw std::runtime_error("no secular variation in igrf14.txt: " + line);
            sets.igrf14Secular.push_back(v);
        }
    }
    {
        std::ifstream in(folder + "/wmm2025.txt");
        if (!in)
            throw std::runtime_error("cannot open wmm2025.txt");
        std::string header;
        // The first line is a header and is dropped unread.
        std::getline(in, header);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            int n = 0, m = 0;
            double g = 0, h = 0, gdot = 0, hdot = 0;
            // A line that does not parse as six numbers is skipped rather than treated as an
            // error.
            if (!(fields >> n >> m >> g >> h >> gdot >> hdot))
                continue; // the closing lines of nines
            sets.wmm2025Main.push_back({'g', n, m, g});
            sets.wmm2025Secular.push_back({'g', n, m, gdot});
            if (m > 0) {
                sets.wmm2025Main.push_back({'h', n, m, h});
                sets.wmm2025Secular.push_back({'h', n, m, hdot});
            }
        }
    }
    return sets;
}

// Entries of degree above `degree` are dropped, and any (n, m) absent from `values` stays zero; n
// and m must stay below 14 to fit the arrays.
GaussTable toTable(const std::vector<PublishedValue>& values, int degree) {
    GaussTable table;
    table.degree = degree;
    for (const auto& v : values) {
        if (v.n > degree)
            continue;
        (v.kind == 'g' ? table.g : table.h)[v.n][v.m] = v.value;
    }
    return table;
}

double FieldVector::horizontal() const {
    return std::hypot(x, y);
}
double FieldVector::total() const {
    return std::sqrt(x * x + y * y + z * z);
}
double FieldVector::declinationDeg() const {
    // Degrees east of north, in (-180, 180].
    return std::atan2(y, x) * 180.0 / M_PI;
}
double FieldVector::inclinationDeg() const {
    // Positive downward, because z points down.
    return std::atan2(z, horizontal()) * 180.0 / M_PI;
}

ReferenceField::ReferenceField(const GaussTable& table, Earth earth)
    : mEarth(earth == Earth::Wgs84 ? GeographicLib::Geocentric(6378.137, 1 / 298.257223563)
                                   : GeographicLib::Geocentric(kA, (kA - kB) / kA)) {
    // GeographicLib keeps C(n,m) column by column (order m outer, degree n inner, n from 0):
    // (n, m) at m N - m (m - 1) / 2 + n; S leaves out the m = 0 column.
    const int N = table.degree;
    // With N = 10: (1, 0) sits at 1, (1, 1) at 10 + 1 = 11 and (10, 10) at 100 - 45 + 10 = 65, the
    // last of the 66 C entries. Subtracting N + 1 shifts the m = 1 column to the start of S, so
    // (1, 1) lands at 0 and (10, 10) at 54, the last of 55.
    const auto index = [N](int n, int m) { return m * N - m * (m - 1) / 2 + n; };
    mC.assign((N + 1) * (N + 2) / 2, 0.0);
    mS.assign(N * (N + 1) / 2, 0.0);
    // n starts at 1, so C(0, 0) stays zero and the sum has no n = 0 term.
    for (int n = 1; n <= N; ++n) {
        for (int m = 0; m <= n; ++m) {
            mC[index(n, m)] = table.g[n][m];
            if (m > 0)
                mS[index(n, m) - (N + 1)] = table.h[n][m];
        }
    }
    // mC and mS must be filled before this point, because the harmonic reads them through
    // pointers.
    mHarmonic = GeographicLib::SphericalHarmonic(mC, mS, N, kReferenceRadius,
                                                 GeographicLib::SphericalHarmonic::SCHMIDT);
}

FieldVector ReferenceField::at(double latitudeDeg, double longitudeDeg, double heightKm) const {
    double X = 0, Y = 0, Z = 0;
    std::vector<double> M(9);
    // The ellipsoid axes are in km, so heightKm goes in unchanged and X, Y, Z come out in km; this
    // matches the reference radius.
    mEarth.Forward(latitudeDeg, longitudeDeg, heightKm, X, Y, Z, M);
    // The potential is V = a sum (a/r)^(n+1) (g cos + h sin) P, a times the harmonic sum;
    // the field is -grad V.
    double gx = 0, gy = 0, gz = 0;
    // Returns the harmonic sum and writes its geocentric gradient into gx, gy, gz.
    mHarmonic(X, Y, Z, gx, gy, gz);
    const double bx = -kReferenceRadius * gx;
    const double by = -kReferenceRadius * gy;
    const double bz = -kReferenceRadius * gz;
    // M takes local east, north, up to geocentric; its transpose takes them back.
    const double east = M[0] * bx + M[3] * by + M[6] * bz;
    const double north = M[1] * bx + M[4] * by + M[7] * bz;
    const double up = M[2] * bx + M[5] * by + M[8] * bz;
    // Reordered to the x north, y east, z down frame of FieldVector.
    return {north, east, -up};
}

} // namespace kestrin::test
