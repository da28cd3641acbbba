// Track length inside an area: against GeographicLib geodesic lengths of pieces clipped by hand
// on a rectangle, and on the real NMEA logs of the shared data as team tracks over an area
// drawn around them.
#include "search/coverage.h"
#include "search/trackfile.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fenmap::search {
namespace {

namespace fs = std::filesystem;

// The reference: GeographicLib's inverse problem between two points (latitude, longitude).
double geodesic(double lat1, double lon1, double lat2, double lon2) {
    double s12 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, s12);
    return s12;
}

// The rectangle 10.00 to 10.02 east, 50.00 to 50.01 north (UTM zone 32): about 1433 m by 1112 m.
const char* const kRectangle =
    "POLYGON((10.00 50.00, 10.02 50.00, 10.02 50.01, 10.00 50.01, 10.00 50.00))";

struct ClipCase {
    const char* name;
    std::vector<std::vector<LonLat>> track;
    double expectedInsideM; // the pieces inside, clipped by hand, measured as geodesics
    double toleranceM;
};

// Tolerance: the clipping runs on straight lines of the Transverse Mercator plane, where a
// parallel or a meridian of a kilometre bows by a few millimetres; 5 cm is ample and still
// catches an end point moved by one fix or a piece counted twice.
const std::vector<ClipCase> kClipCases = {
    {"Inside",
     {{{10.005, 50.002}, {10.015, 50.008}, {10.010, 50.005}}},
     // Wholly inside: the two legs.
     geodesic(50.002, 10.005, 50.008, 10.015) + geodesic(50.008, 10.015, 50.005, 10.010),
     1e-6},
    {"WestToEastAlongAParallel",
     {{{9.99, 50.005}, {10.005, 50.005}, {10.015, 50.005}, {10.03, 50.005}}},
     // Enters at the west edge (10.00) and leaves at the east edge (10.02) on latitude 50.005:
     // the pieces 10.00-10.005, 10.005-10.015 and 10.015-10.02.
     geodesic(50.005, 10.00, 50.005, 10.005) + geodesic(50.005, 10.005, 50.005, 10.015) +
         geodesic(50.005, 10.015, 50.005, 10.02),
     0.05},
    {"SouthToNorthAlongAMeridian",
     {{{10.01, 49.99}, {10.01, 50.02}}},
     // One segment across: the piece between the south (50.00) and north (50.01) edges.
     geodesic(50.00, 10.01, 50.01, 10.01),
     0.05},
    {"EndsInside",
     {{{10.01, 50.005}, {10.05, 50.005}}},
     // From inside to far east: 10.01 to the east edge 10.02.
     geodesic(50.005, 10.01, 50.005, 10.02),
     0.05},
    {"Outside", {{{10.03, 50.00}, {10.04, 50.01}, {10.05, 50.00}}}, 0.0, 1e-9},
    {"AlongTheSameWayTwice",
     {{{10.005, 50.005}, {10.015, 50.005}, {10.005, 50.005}}},
     // Out and back: both passes are effort.
     2 * geodesic(50.005, 10.005, 50.005, 10.015),
     1e-6},
    {"TwoSegmentsWithAGap",
     {{{10.002, 50.002}, {10.004, 50.002}}, {{10.016, 50.008}, {10.018, 50.008}}},
     // The receiver was off between the segments: no effort between them.
     geodesic(50.002, 10.002, 50.002, 10.004) + geodesic(50.008, 10.016, 50.008, 10.018),
     1e-6},
};

class CoverageClip : public testing::TestWithParam<ClipCase> {};

TEST_P(CoverageClip, LengthInsideMatchesTheHandClippedGeodesics) {
    const ClipCase& c = GetParam();
    AreaOutline area;
    std::string error;
    ASSERT_TRUE(parseAreaWkt(kRectangle, area, error)) << error;
    EXPECT_EQ(utmZoneOf(area), 32);
    TrackEffort effort;
    ASSERT_TRUE(trackEffort(area, c.track, effort, error)) << error;
    EXPECT_NEAR(effort.insideM, c.expectedInsideM, c.toleranceM);
    double total = 0;
    for (const auto& segment : c.track)
        for (std::size_t i = 1; i < segment.size(); ++i)
            total += geodesic(segment[i - 1].latDeg, segment[i - 1].lonDeg, segment[i].latDeg,
                              segment[i].lonDeg);
    EXPECT_NEAR(effort.totalM, total, 1e-6);
    EXPECT_EQ(effort.segments, c.track.size());
}

INSTANTIATE_TEST_SUITE_P(Rectangle, CoverageClip, testing::ValuesIn(kClipCases),
                         [](const testing::TestParamInfo<ClipCase>& i) { return i.param.name; });

TEST(Coverage, AreaOnTheEllipsoidWithAHole) {
    // GeographicLib's geodesic polygon area is the reference; the ring's direction does not
    // matter, and a hole is taken off.
    auto reference = [](std::vector<LonLat> ring) {
        GeographicLib::PolygonArea p(GeographicLib::Geodesic::WGS84());
        for (const LonLat& q : ring)
            p.AddPoint(q.latDeg, q.lonDeg);
        double perimeter = 0, area = 0;
        p.Compute(false, true, perimeter, area);
        return std::fabs(area);
    };
    AreaOutline outer, clockwise, holed;
    std::string error;
    ASSERT_TRUE(parseAreaWkt(kRectangle, outer, error));
    ASSERT_TRUE(
        parseAreaWkt("POLYGON((10.00 50.00, 10.00 50.01, 10.02 50.01, 10.02 50.00, 10.00 50.00))",
                     clockwise, error))
        << error;
    ASSERT_TRUE(parseAreaWkt("POLYGON((10.00 50.00, 10.02 50.00, 10.02 50.01, 10.00 50.01, "
                             "10.00 50.00), (10.005 50.0025, 10.005 50.0075, 10.015 50.0075, "
                             "10.015 50.0025, 10.005 50.0025))",
                             holed, error))
        << error;
    const double full = reference({{10.00, 50.00}, {10.02, 50.00}, {10.02, 50.01}, {10.00, 50.01}});
    const double hole =
        reference({{10.005, 50.0025}, {10.005, 50.0075}, {10.015, 50.0075}, {10.015, 50.0025}});
    EXPECT_NEAR(full, 1433.0 * 1112.0, 0.01 * full); // the rectangle's size, roughly by hand
    EXPECT_NEAR(geodesicAreaM2(outer), full, 1e-6);
    EXPECT_NEAR(geodesicAreaM2(clockwise), full, 1e-6);
    EXPECT_NEAR(geodesicAreaM2(holed), full - hole, 1e-6);

    // A track along latitude 50.005 across the holed area: the hole's 10.005-10.015 is not in.
    const std::vector<std::vector<LonLat>> track{{{9.99, 50.005}, {10.03, 50.005}}};
    TrackEffort effort;
    ASSERT_TRUE(trackEffort(holed, track, effort, error)) << error;
    EXPECT_NEAR(effort.insideM,
                geodesic(50.005, 10.00, 50.005, 10.005) + geodesic(50.005, 10.015, 50.005, 10.02),
                0.05);
}

struct BadArea {
    const char* name;
    const char* wkt;
    const char* message; // a part of the message
};
class CoverageBadArea : public testing::TestWithParam<BadArea> {};
TEST_P(CoverageBadArea, IsRefusedWithAMessage) {
    AreaOutline area;
    std::string error;
    EXPECT_FALSE(parseAreaWkt(GetParam().wkt, area, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_TRUE(area.empty());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, CoverageBadArea,
    testing::Values(BadArea{"Malformed", "POLYGON((10 50, 11 50", "cannot be read"},
                    BadArea{"Line", "LINESTRING(10 50, 11 51)", "POLYGON or MULTIPOLYGON"},
                    BadArea{"Empty", "POLYGON EMPTY", "empty"},
                    BadArea{"LatitudeFirst",
                            "POLYGON((50 100, 50.1 100, 50.1 100.1, 50 100.1, 50 100))",
                            "longitude then latitude"},
                    BadArea{"TwoPoints", "POLYGON((10 50, 11 50, 10 50))", "three"}),
    [](const testing::TestParamInfo<BadArea>& i) { return i.param.name; });

TEST(Coverage, AnAreaWiderThanOneProjectionIsRefused) {
    AreaOutline area;
    std::string error;
    ASSERT_TRUE(parseAreaWkt("POLYGON((-60 -40, 60 -40, 60 40, -60 40, -60 -40))", area, error));
    TrackEffort effort;
    const std::vector<std::vector<LonLat>> track{{{0, 0}, {1, 1}}};
    EXPECT_FALSE(trackEffort(area, track, effort, error));
    EXPECT_NE(error.find("20 degrees"), std::string::npos) << error;
}

// The real logs, each a team's track: an area drawn around its fixes holds the whole track,
// and the two halves of that area (split on a meridian through the middle) share it out.
class CoverageRealLog : public testing::TestWithParam<std::string> {};

TEST_P(CoverageRealLog, TrackOverAnAreaDrawnAroundIt) {
    const std::string path = std::string(SHARED_DATA_DIR) + "/nmea/" + GetParam();
    TrackFile track;
    std::string error;
    ASSERT_TRUE(readTrackFile(path, track, error)) << error;
    ASSERT_EQ(track.kind, TrackFile::Kind::Nmea);
    const auto lines = track.lines();
    double west = 180, east = -180, south = 90, north = -90, total = 0;
    for (const auto& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i) {
            west = std::min(west, line[i].lonDeg);
            east = std::max(east, line[i].lonDeg);
            south = std::min(south, line[i].latDeg);
            north = std::max(north, line[i].latDeg);
            if (i)
                total += geodesic(line[i - 1].latDeg, line[i - 1].lonDeg, line[i].latDeg,
                                  line[i].lonDeg);
        }
    // About 100 m of margin around the fixes.
    const double m = 0.001;
    auto box = [](double w, double s, double e, double n) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "POLYGON((%.9f %.9f, %.9f %.9f, %.9f %.9f, %.9f %.9f, %.9f %.9f))", w, s, e,
                      s, e, n, w, n, w, s);
        AreaOutline area;
        std::string why;
        EXPECT_TRUE(parseAreaWkt(text, area, why)) << why;
        return area;
    };
    TrackEffort whole;
    ASSERT_TRUE(trackEffort(box(west - m, south - m, east + m, north + m), lines, whole, error));
    EXPECT_NEAR(whole.insideM, total, 1e-6);
    EXPECT_NEAR(whole.totalM, total, 1e-6);
    EXPECT_EQ(whole.points, track.points());
    EXPECT_EQ(whole.pointsInside, track.points());
    // Split across the track's longer extent, on a line through the middle of its fixes.
    AreaOutline first, second;
    if (east - west >= north - south) {
        const double middle = (west + east) / 2;
        first = box(west - m, south - m, middle, north + m);
        second = box(middle, south - m, east + m, north + m);
    } else {
        const double middle = (south + north) / 2;
        first = box(west - m, south - m, east + m, middle);
        second = box(west - m, middle, east + m, north + m);
    }
    TrackEffort firstHalf, secondHalf;
    ASSERT_TRUE(trackEffort(first, lines, firstHalf, error));
    ASSERT_TRUE(trackEffort(second, lines, secondHalf, error));
    EXPECT_NEAR(firstHalf.insideM + secondHalf.insideM, total, 1e-3);
    if (total > 0) {
        // A track that moves has fixes on both sides of the middle: each half holds a part.
        EXPECT_GT(firstHalf.insideM, 0);
        EXPECT_GT(secondHalf.insideM, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, CoverageRealLog,
                         testing::Values("beidou-gb.log", "bu353-glonass.log", "bu353s4.log",
                                         "eXplorist210.log", "garmin15x.log", "garmin48.log",
                                         "gr8013-w.log"),
                         [](const testing::TestParamInfo<std::string>& i) {
                             std::string n = fs::path(i.param).stem().string();
                             std::replace_if(
                                 n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); },
                                 '_');
                             return n;
                         });

TEST(TrackFile, GpxSegmentsTimesAndBrokenFiles) {
    const fs::path dir =
        fs::temp_directory_path() / ("fenmap_search_gpx_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path good = dir / "team.gpx";
    std::ofstream(good) << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" "
                           "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
                           "<trkpt lat=\"50.005\" lon=\"10.005\"><time>2024-05-01T08:00:00Z</time>"
                           "</trkpt><trkpt lat=\"50.005\" lon=\"10.015\"/></trkseg><trkseg>"
                           "<trkpt lat=\"50.008\" lon=\"10.016\"><time>2024-05-01T09:00:00.5Z"
                           "</time></trkpt></trkseg></trk></gpx>\n";
    TrackFile track;
    std::string error;
    ASSERT_TRUE(readTrackFile(good.string(), track, error)) << error;
    EXPECT_EQ(track.kind, TrackFile::Kind::Gpx);
    ASSERT_EQ(track.segments.size(), 2u);
    EXPECT_EQ(track.points(), 3u);
    EXPECT_EQ(track.untimedPoints(), 1u);
    EXPECT_DOUBLE_EQ(track.segments[0][0].timeUtc, 1714550400.0);
    EXPECT_DOUBLE_EQ(track.segments[1][0].timeUtc, 1714554000.5);
    EXPECT_DOUBLE_EQ(track.segments[0][1].position.lonDeg, 10.015);

    const std::pair<const char*, const char*> broken[] = {
        {"<gpx><trk><trkseg><trkpt lat=\"50\" lon=\"10\"></trkseg></trk></gpx>", "line 1"},
        {"<gpx><trk><trkseg><trkpt lat=\"95\" lon=\"10\"/></trkseg></trk></gpx>", "valid lat"},
        {"<gpx><trk><trkseg></trkseg></trk></gpx>", "no position"},
        {"# only a comment\n$GPRMC,214350,V,4023.8600,N,00339.1630,W,10.8,0.0,140605,,*00\n",
         "no position"},
    };
    for (const auto& [text, message] : broken) {
        const fs::path bad = dir / "bad";
        std::ofstream(bad) << text;
        TrackFile untouched = track;
        EXPECT_FALSE(readTrackFile(bad.string(), untouched, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
        EXPECT_EQ(untouched.points(), 3u);
    }
    EXPECT_FALSE(readTrackFile((dir / "missing.gpx").string(), track, error));
    EXPECT_NE(error.find("Cannot read"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace
} // namespace fenmap::search
