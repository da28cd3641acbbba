// Sweep lines over the rectangle of coverage_test.cpp: their number, spacing and lengths
// against GeographicLib geodesics, a line cut by a hole, bad input, and the teams' GPX routes
// read back by GDAL.
#include "search/sweeplines.h"

#include <GeographicLib/Geodesic.hpp>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace fenmap::search {
namespace {

// 10.00-10.02 E, 50.00-50.01 N: about 1433 m east-west and 1112 m north-south.
const char* const kRectangle =
    "POLYGON((10.00 50.00, 10.02 50.00, 10.02 50.01, 10.00 50.01, 10.00 50.00))";

double geodesic(const LonLat& a, const LonLat& b) {
    double s12 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latDeg, a.lonDeg, b.latDeg, b.lonDeg, s12);
    return s12;
}

LonLat middleOf(const SweepLine& line) {
    const auto& p = line.pieces.front();
    return {(p.front().lonDeg + p.back().lonDeg) / 2, (p.front().latDeg + p.back().latDeg) / 2};
}

std::vector<SweepLine> linesOver(const char* wkt, double spacing, double heading) {
    AreaOutline area;
    std::string error;
    EXPECT_TRUE(parseAreaWkt(wkt, area, error)) << error;
    std::vector<SweepLine> lines;
    EXPECT_TRUE(sweepLines(area, spacing, heading, lines, error)) << error;
    return lines;
}

TEST(SweepLines, EastWestLinesAHundredMetresApart) {
    // Span across the lines 1112 m: lines at 50, 150, ... 1050 m from the edge: 11.
    const auto lines = linesOver(kRectangle, 100, 90);
    ASSERT_EQ(lines.size(), 11u);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].number, int(k) + 1);
        ASSERT_EQ(lines[k].pieces.size(), 1u);
        // From the west edge to the east edge on (nearly) the line's own parallel; a straight
        // line of the projection bows from a parallel by 5 cm over 1.4 km.
        const LonLat m = middleOf(lines[k]);
        EXPECT_NEAR(lines[k].lengthM, geodesic({10.00, m.latDeg}, {10.02, m.latDeg}), 0.1) << k;
        EXPECT_NEAR(lines[k].pieces.front().front().lonDeg, 10.00, 1e-7);
        if (k) {
            EXPECT_NEAR(geodesic(middleOf(lines[k - 1]), m), 100, 0.05) << k;
        }
    }
    // Line 1 is the leftmost facing the heading (east): half a spacing from the north edge.
    const LonLat first = middleOf(lines.front());
    EXPECT_NEAR(geodesic({first.lonDeg, 50.01}, first), 50, 0.05);
}

TEST(SweepLines, NorthSouthLinesEitherWay) {
    // Span 1433 m: lines at 50 ... 1350 m from the west edge: 14, each a meridian's 1112 m.
    const auto north = linesOver(kRectangle, 100, 0);
    const auto south = linesOver(kRectangle, 100, 180);
    ASSERT_EQ(north.size(), 14u);
    ASSERT_EQ(south.size(), 14u);
    for (std::size_t k = 0; k < north.size(); ++k) {
        const LonLat m = middleOf(north[k]);
        EXPECT_NEAR(north[k].lengthM, geodesic({m.lonDeg, 50.00}, {m.lonDeg, 50.01}), 0.1) << k;
        EXPECT_NEAR(south[k].lengthM, north[k].lengthM, 1e-6);
    }
}

TEST(SweepLines, ALineThroughAHoleKeepsItsNumber) {
    const auto lines = linesOver("POLYGON((10.00 50.00, 10.02 50.00, 10.02 50.01, 10.00 50.01, "
                                 "10.00 50.00), (10.005 50.0025, 10.005 50.0075, 10.015 50.0075, "
                                 "10.015 50.0025, 10.005 50.0025))",
                                 100, 90);
    ASSERT_EQ(lines.size(), 11u);
    // The line at 550 m (number 6, latitude ~50.00495) crosses the hole: two pieces.
    EXPECT_EQ(lines[5].pieces.size(), 2u);
    EXPECT_EQ(lines[0].pieces.size(), 1u);
    const LonLat m = middleOf(lines[5]);
    EXPECT_NEAR(lines[5].lengthM,
                geodesic({10.00, m.latDeg}, {10.005, m.latDeg}) +
                    geodesic({10.015, m.latDeg}, {10.02, m.latDeg}),
                0.1);
}

TEST(SweepLines, BadInputIsRefused) {
    AreaOutline area;
    std::string error;
    ASSERT_TRUE(parseAreaWkt(kRectangle, area, error));
    std::vector<SweepLine> lines(1);
    EXPECT_FALSE(sweepLines(area, 0, 90, lines, error));
    EXPECT_FALSE(sweepLines(area, -10, 90, lines, error));
    EXPECT_FALSE(sweepLines(area, NAN, 90, lines, error));
    EXPECT_FALSE(sweepLines(area, 100, NAN, lines, error));
    EXPECT_FALSE(sweepLines(area, 0.1, 90, lines, error)); // over 11,000 lines
    EXPECT_NE(error.find("5000"), std::string::npos) << error;
    EXPECT_FALSE(sweepLines(AreaOutline{}, 100, 90, lines, error));
    EXPECT_EQ(lines.size(), 1u);
}

TEST(SweepLines, TeamRoutesReadBackByGdal) {
    const auto lines = linesOver(kRectangle, 100, 90);
    const GpxDocument doc = sweepRoutes(lines, 3, "Meadow");
    // 11 lines for 3 teams: 4, 4 and 3, walked back and forth.
    ASSERT_EQ(doc.routes.size(), 3u);
    EXPECT_EQ(doc.routes[0].points.size(), 8u);
    EXPECT_EQ(doc.routes[2].points.size(), 6u);
    EXPECT_EQ(doc.routes[0].points[0].name, "1A");
    EXPECT_EQ(doc.routes[0].points[2].name, "2A");
    EXPECT_EQ(doc.routes[1].points[0].name, "5A");
    // Line 1 is walked west to east, line 2 east to west.
    EXPECT_LT(doc.routes[0].points[0].lonDeg, doc.routes[0].points[1].lonDeg);
    EXPECT_GT(doc.routes[0].points[2].lonDeg, doc.routes[0].points[3].lonDeg);

    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("fenmap_sweep_" + std::to_string(::getpid()) + ".gpx");
    std::ofstream(file) << gpxText(doc);
    GDALAllRegister();
    std::unique_ptr<GDALDataset> ds(static_cast<GDALDataset*>(
        GDALOpenEx(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    ASSERT_TRUE(ds);
    OGRLayer* routes = ds->GetLayerByName("routes");
    OGRLayer* points = ds->GetLayerByName("route_points");
    ASSERT_TRUE(routes && points);
    EXPECT_EQ(routes->GetFeatureCount(), 3);
    EXPECT_EQ(points->GetFeatureCount(), 22);
    routes->ResetReading();
    std::unique_ptr<OGRFeature> first(routes->GetNextFeature());
    EXPECT_STREQ(first->GetFieldAsString("name"), "Meadow team 1");
    ds.reset();
    std::filesystem::remove(file);
}

TEST(SweepLines, MoreTeamsThanLines) {
    const auto lines = linesOver(kRectangle, 600, 90); // 2 lines (300 and 900 m)
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(sweepRoutes(lines, 5, "A").routes.size(), 2u);
    EXPECT_TRUE(sweepRoutes(lines, 0, "A").routes.empty());
}

} // namespace
} // namespace fenmap::search
