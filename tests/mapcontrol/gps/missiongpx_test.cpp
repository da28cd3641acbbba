// GPX both ways: the mission's routes, points of interest and played track written as GPX and
// read back by GDAL; GPX files written by ogr2ogr and by GPSBabel imported as shapefile layers.
#include "gps/missiongpx.h"
#include "testdoubles.h"

#include "support/referencetools.h"

#include <QDir>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <memory>

namespace fenmap {
namespace {

// One feature as read back: its name field if set, and all of its vertices in one list.
struct OgrFeatureInfo {
    std::string name;
    std::vector<std::pair<double, double>> points; // lon, lat
};

// Every feature of a layer of a vector file, read by GDAL.
std::vector<OgrFeatureInfo> readLayer(const QString& path, const char* layerName) {
    // Drivers must be registered before Open; registering again on later calls does no harm.
    GDALAllRegister();
    // The unique_ptr closes the dataset on every return from the function.
    std::unique_ptr<GDALDataset> ds(
        GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    std::vector<OgrFeatureInfo> out;
    // A file that cannot be opened, or a missing layer, gives an empty list, which the callers'
    // size checks report.
    if (!ds) {
        return out;
    }
    // Without a layer name the first layer is read, as suits single-layer shapefiles.
    OGRLayer* layer = layerName ? ds->GetLayerByName(layerName) : ds->GetLayer(0);
    if (!layer) {
        return out;
    }
    layer->ResetReading();
    // The caller owns each feature returned, so it is freed at the end of the loop body.
    while (OGRFeature* f = layer->GetNextFeature()) {
        OgrFeatureInfo info;
        const int nameField = f->GetFieldIndex("name");
        if (nameField >= 0 && f->IsFieldSetAndNotNull(nameField)) {
            info.name = f->GetFieldAsString(nameField);
        }
        const OGRGeometry* g = f->GetGeometryRef();
        if (g) {
            // wkbFlatten drops the Z and M flags, so a 3D point or line is handled as its 2D type.
            // Any other geometry type gives no points.
            const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
            if (t == wkbPoint) {
                info.points.emplace_back(g->toPoint()->getX(), g->toPoint()->getY());
            } else if (t == wkbLineString) {
                for (const OGRPoint& p : *g->toLineString()) {
                    info.points.emplace_back(p.getX(), p.getY());
                }
            } else if (t == wkbMultiLineString) {
                // The parts of a multiline are joined into one list, so the boundaries between
                // parts are lost.
                for (const OGRLineString* l : *g->toMultiLineString()) {
                    for (const OGRPoint& p : *l) {
                        info.points.emplace_back(p.getX(), p.getY());
                    }
                }
            }
        }
        out.push_back(std::move(info));
        OGRFeature::DestroyFeature(f);
    }
    return out;
}

TEST(MissionGpxTest, RoutesPointsAndTrackReadBackByGdal) {
    QTemporaryDir dir;
    ModuleState state;
    // Routes and points of interest are given in UTM 10N metres and have to be projected to
    // degrees when written.
    const CoordSysPtr utm = CoordSys::projected(32610); // WGS 84 / UTM 10N: a known inverse
    auto trail = std::make_shared<clsTrail>();
    // Names containing & and < check that the text survives writing and reading unchanged.
    trail->setTrailName(QStringLiteral("Ridge & Creek"));
    Points a;
    a.add(500000, 4000000); // on the central meridian -123
    a.add(500000, 4100000);
    Points b;
    b.add(500000, 4200000);
    trail->setAreaLine(std::make_shared<Line>(std::vector<Points>{a, b}));
    state.colMissionRoutes->add(trail);
    auto poi = std::make_shared<clsPntInt>();
    poi->PntName = QStringLiteral("Base <camp>");
    poi->MapPnt = std::make_shared<Point>(500000, 4000000);
    state.colPointsOfInterest->add(poi);
    // Played track points are already longitude and latitude, so no projection applies to them.
    state.GPSTrackPoints = {{-122.5, 37.5}, {-122.4, 37.6}};

    const QString path = dir.filePath(QStringLiteral("mission.gpx"));
    QString error;
    ASSERT_TRUE(writeMissionGpx(path, state, utm.get(), MissionGpxContent{}, error))
        << error.toStdString();

    const auto waypoints = readLayer(path, "waypoints");
    ASSERT_EQ(waypoints.size(), 1u);
    EXPECT_EQ(waypoints[0].name, "Base <camp>");
    // tolerance 1e-8 degree; x = 500000 is the central meridian exactly
    EXPECT_NEAR(waypoints[0].points[0].first, -123.0, 1e-8);
    const auto routes = readLayer(path, "routes");
    ASSERT_EQ(routes.size(), 2u); // one per part
    EXPECT_EQ(routes[0].name, "Ridge & Creek");
    // The first part has two vertices and the second has one.
    EXPECT_EQ(routes[0].points.size(), 2u);
    EXPECT_EQ(routes[1].points.size(), 1u);
    // Northing 4,000,000 m on the central meridian of WGS 84 is latitude 36.1457... (GeographicLib
    // TransverseMercator::UTM().Reverse gives 36.14575...).
    EXPECT_NEAR(routes[0].points[0].second, 36.1457, 1e-3);
    const auto tracks = readLayer(path, "tracks");
    ASSERT_EQ(tracks.size(), 1u);
    ASSERT_EQ(tracks[0].points.size(), 2u);
    // Track points keep their degrees to within 1e-9.
    EXPECT_NEAR(tracks[0].points[1].first, -122.4, 1e-9);
    EXPECT_NEAR(tracks[0].points[1].second, 37.6, 1e-9);
}

TEST(MissionGpxTest, ImportsFilesOfOtherPrograms) {
    // The test is skipped unless both tools are installed.
    REQUIRE_TOOL("ogr2ogr");
    REQUIRE_TOOL("gpsbabel");
    QTemporaryDir dir;
    // Waypoints written by ogr2ogr from a GeoJSON file.
    const QString json = dir.filePath(QStringLiteral("points.geojson"));
    {
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"Trailhead"},"geometry":{"type":"Point","coordinates":[-120.25,38.5]}},
{"type":"Feature","properties":{"name":"Summit"},"geometry":{"type":"Point","coordinates":[-120.2,38.55]}}]})");
    }
    const QString ogrGpx = dir.filePath(QStringLiteral("ogr.gpx"));
    ASSERT_TRUE(testsupport::runTool(QStringLiteral("ogr2ogr"),
                                     {QStringLiteral("-f"), QStringLiteral("GPX"), ogrGpx, json}));
    QStringList shapefiles;
    QString error;
    // Import writes shapefiles into the layers folder and lists them, named after the GPX file and
    // its layer: ogr.gpx gives ogr_waypoints.shp.
    ASSERT_TRUE(importGpx(ogrGpx, dir.filePath(QStringLiteral("layers")), shapefiles, error))
        << error.toStdString();
    ASSERT_EQ(shapefiles.size(), 1);
    EXPECT_TRUE(shapefiles[0].endsWith(QStringLiteral("ogr_waypoints.shp")));
    const auto points = readLayer(shapefiles[0], nullptr);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].name, "Summit");
    EXPECT_DOUBLE_EQ(points[1].points[0].first, -120.2);
    EXPECT_DOUBLE_EQ(points[1].points[0].second, 38.55);

    // A track written by GPSBabel from a real receiver log.
    const QString babelGpx = dir.filePath(QStringLiteral("babel.gpx"));
    ASSERT_TRUE(
        testsupport::runTool(QStringLiteral("gpsbabel"),
                             {QStringLiteral("-i"), QStringLiteral("nmea"), QStringLiteral("-f"),
                              sharedLog("garmin15x.log"), QStringLiteral("-o"),
                              QStringLiteral("gpx"), QStringLiteral("-F"), babelGpx}));
    // The same list is passed again and ends with one file, so each import replaces the list's
    // contents.
    ASSERT_TRUE(importGpx(babelGpx, dir.filePath(QStringLiteral("layers")), shapefiles, error))
        << error.toStdString();
    ASSERT_EQ(shapefiles.size(), 1);
    EXPECT_TRUE(shapefiles[0].endsWith(QStringLiteral("babel_tracks.shp")));
    const auto tracks = readLayer(shapefiles[0], nullptr);
    ASSERT_EQ(tracks.size(), 1u);
    ASSERT_EQ(tracks[0].points.size(), 7u); // the log's seven fixes
    // First fix 3238.9148 N 10822.4466 W; tolerance 1e-6 degree (GPSBabel's rounding)
    EXPECT_NEAR(tracks[0].points[0].second, 32 + 38.9148 / 60, 1e-6);
    EXPECT_NEAR(tracks[0].points[0].first, -(108 + 22.4466 / 60), 1e-6);

    // Not GPX at all.
    EXPECT_FALSE(importGpx(json, dir.filePath(QStringLiteral("layers")), shapefiles, error));
    EXPECT_FALSE(error.isEmpty());
}

// Two teams' handhelds both write "Current.gpx": the second import gets layers of its own and
// the first import's track file still holds the first track, even across a new start (files
// left in the folder count as taken).
TEST(MissionGpxTest, ImportsOfTheSameNameNeverOverwriteEachOther) {
    QTemporaryDir dir;
    // Writes a one-track GPX, named after the team and placed at lon, as the team folder's
    // Current.gpx. The third call rewrites teamA's file.
    auto current = [&](const QString& team, double lon) {
        QDir().mkpath(dir.filePath(team));
        const QString path = dir.filePath(team + QStringLiteral("/Current.gpx"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>%1</name><trkseg><trkpt lat="45.30" lon="%2"/><trkpt lat="45.35" lon="%2"/></trkseg></trk>
</gpx>
)")
                    .arg(team)
                    .arg(lon)
                    .toUtf8());
        return path;
    };
    // All three imports go to the one Imported folder, so their names collide.
    const QString layers = dir.filePath(QStringLiteral("Imported"));
    QStringList first, second, third;
    QString error;
    ASSERT_TRUE(importGpx(current("teamA", -121.75), layers, first, error)) << error.toStdString();
    ASSERT_TRUE(importGpx(current("teamB", -121.70), layers, second, error)) << error.toStdString();
    // Importing teamA again after teamB must not reuse Current_tracks.shp either.
    ASSERT_TRUE(importGpx(current("teamA", -121.60), layers, third, error)) << error.toStdString();
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    ASSERT_EQ(third.size(), 1);
    // Each taken name moves the import to the next suffix: _2, then _3.
    EXPECT_TRUE(first[0].endsWith(QStringLiteral("/Current_tracks.shp")));
    EXPECT_TRUE(second[0].endsWith(QStringLiteral("/Current_2_tracks.shp")));
    EXPECT_TRUE(third[0].endsWith(QStringLiteral("/Current_3_tracks.shp")));
    const double lons[] = {-121.75, -121.70, -121.60};
    const QString* files[] = {&first[0], &second[0], &third[0]};
    // Each file still holds the longitude of its own import.
    for (int i = 0; i < 3; ++i) {
        const auto tracks = readLayer(*files[i], nullptr);
        ASSERT_EQ(tracks.size(), 1u) << i;
        ASSERT_EQ(tracks[0].points.size(), 2u) << i;
        EXPECT_DOUBLE_EQ(tracks[0].points[0].first, lons[i]) << "each import keeps its own track";
    }
}

} // namespace
} // namespace fenmap
