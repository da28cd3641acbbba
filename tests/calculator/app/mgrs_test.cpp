// MGRS references of the calculator's position against GeographicLib's GeoConvert, with cs2cs
// (PROJ) moving positions of other datums to WGS 84 first.
#include "app/calculatormodel.h"
#include "geodesy/datums.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace kestrin {
namespace {

constexpr double DegToRad = 0.017453292519943295;

bool installed(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a shell command; a failing command or one without output fails the calling test.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe))
        output += buffer.data();
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    EXPECT_FALSE(output.empty()) << command;
    return output;
}

// "16TBQ6355387329" as GeoConvert writes it, in the calculator's words "16T BQ 63553 87329".
std::string spaced(const std::string& packed) {
    const std::size_t digits = packed.size() - 10;
    return packed.substr(0, digits - 2) + " " + packed.substr(digits - 2, 2) + " " +
           packed.substr(digits, 5) + " " + packed.substr(digits + 5, 5);
}

// GeoConvert's MGRS at 1 m of a WGS 84 position, in degrees.
std::string geoConvert(double lonDeg, double latDeg) {
    char command[160];
    std::snprintf(command, sizeof command, "echo '%.12f %.12f' | GeoConvert -m -p 0", latDeg,
                  lonDeg);
    std::string out = run(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out.size() >= 13 ? spaced(out) : out;
}

// cs2cs: a position on `datum` of the calculator's table moved to WGS 84 (geocentric
// translation through PROJ), degrees.
void toWgs84(int datum, double& lonDeg, double& latDeg) {
    const Datum& d = kDatums[std::size_t(datum)];
    const Ellipsoid& e = kEllipsoids[std::size_t(d.ellipsoid)];
    char command[400];
    std::snprintf(command, sizeof command,
                  "echo '%.12f %.12f 0' | cs2cs -f %%.12f +proj=longlat +a=%.6f +b=%.6f "
                  "+towgs84=%g,%g,%g +to +proj=longlat +datum=WGS84",
                  lonDeg, latDeg, e.a, e.b, double(d.dx), double(d.dy), double(d.dz));
    std::istringstream out(run(command));
    ASSERT_TRUE(out >> lonDeg >> latDeg) << command;
}

struct Place {
    const char* where;
    double lonDeg, latDeg;
};

// Zone edges, the Norway and Svalbard exceptions, the polar caps (UPS) and the equator.
const Place Places[] = {
    {"Oregon, the worked example", -122.7, 45.4},
    {"west edge of zone 16", -95.9999, 45.0},
    {"east edge of zone 16", -84.0001, 45.0},
    {"180 W", -180.0, 10.0},
    {"just short of 180 E", 179.9999, -10.0},
    {"equator, north side", 10.5, 0.0},
    {"equator, south side", 10.5, -0.00001},
    {"band C, 79.9 S", 30.0, -79.9},
    {"band X, 83.9 N", 30.0, 83.9},
    {"Norway: 32V begins at 3 E", 3.5, 60.0},
    {"Norway: 31V ends at 3 E", 2.5, 60.0},
    {"Svalbard: 33X from 9 E", 15.0, 78.0},
    {"Svalbard: 35X", 25.0, 78.0},
    {"Svalbard: 37X", 40.0, 80.0},
    {"Svalbard: 31X to 9 E", 8.9, 74.0},
    {"north pole cap (UPS)", 45.0, 84.5},
    {"north pole", 0.0, 90.0},
    {"south pole cap (UPS)", -60.0, -80.5},
    {"south pole", 0.0, -90.0},
};

// Positions given on WGS 84 need no datum step: the references are GeoConvert's exactly.
TEST(Mgrs, OnWgs84AgreesWithGeoConvertExactly) {
    if (!installed("GeoConvert"))
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
    for (const Place& p : Places) {
        const CalculatorModel m(p.lonDeg * DegToRad, p.latDeg * DegToRad, 0.0, 2003.5f, 22);
        EXPECT_EQ(m.MgrsReference(), geoConvert(p.lonDeg, p.latDeg)) << p.where;
    }
}

// Positions on other datums go to WGS 84 by the calculator's Molodensky shift; cs2cs's
// geocentric translation of the same parameters is the reference for that step. The two
// agree within a few centimetres, so the truncated metres may differ by one.
TEST(Mgrs, OnOtherDatumsAgreesWithCs2csThenGeoConvert) {
    if (!installed("GeoConvert") || !installed("cs2cs"))
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) or cs2cs (proj-bin) is not installed";
    const int datums[] = {13, 7, 16, 21, 20, 3};
    for (int datum : datums) {
        for (const Place& p : Places) {
            if (std::abs(p.latDeg) == 90.0 || p.lonDeg == -180.0 || p.latDeg == 0.0 ||
                p.latDeg == -0.00001)
                continue; // a shift moves these across the edge they mark
            const CalculatorModel m(p.lonDeg * DegToRad, p.latDeg * DegToRad, 0.0, 2003.5f, datum);
            const std::string ours = m.MgrsReference();
            double lon = p.lonDeg, lat = p.latDeg;
            toWgs84(datum, lon, lat);
            const std::string theirs = geoConvert(lon, lat);
            const std::string at = std::string(p.where) + " on " + kDatums[std::size_t(datum)].name;
            ASSERT_EQ(ours.size(), theirs.size()) << at << ": " << ours << " / " << theirs;
            const std::size_t digits = ours.size() - 11;
            EXPECT_EQ(ours.substr(0, digits), theirs.substr(0, digits)) << at;
            EXPECT_NEAR(std::stoi(ours.substr(digits, 5)), std::stoi(theirs.substr(digits, 5)), 1)
                << at << ": " << ours << " / " << theirs;
            EXPECT_NEAR(std::stoi(ours.substr(digits + 6)), std::stoi(theirs.substr(digits + 6)), 1)
                << at << ": " << ours << " / " << theirs;
        }
    }
}

// The written form: ten digits in two groups, truncated, not rounded. GeoConvert -p 3 puts
// 45.4 N 122.7 W at 10T ER 23479.492 27430.660: the northing's metre stays 27430.
TEST(Mgrs, TruncatesToTheMetre) {
    EXPECT_EQ(mgrsReference(-122.7 * DegToRad, 45.4 * DegToRad), "10T ER 23479 27430");
    EXPECT_EQ(mgrsReference(0.0, 100 * DegToRad), "");
}

} // namespace
} // namespace kestrin
