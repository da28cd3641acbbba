// Waypoint files: the text of a route, each datum's coordinates checked against PROJ's cs2cs,
// the file written whole or not at all, and the export dialog's model.
#include "gps/gpsoutputmodel.h"
#include "testdoubles.h"
#include "gps/waypointfile.h"

#include "support/referencetools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace fenmap {
namespace {

Line lineOf(std::vector<std::vector<std::pair<double, double>>> parts) {
    Line line;
    for (const auto& part : parts) {
        Points pts;
        for (const auto& [x, y] : part) {
            pts.add(x, y);
        }
        line.addPart(std::move(pts));
    }
    return line;
}

QString fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QStringLiteral("<missing>");
    }
    return QString::fromLatin1(f.readAll());
}

TEST(WaypointFileTest, TextOfATwoPartRoute) {
    // Already geographic on the datum: written as they stand.
    const Line route = lineOf({{{-122.4194, 37.7749}, {-0.5, 45}}, {{0.25, -0.000004}, {12, 1}}});
    QString text;
    QString error;
    ASSERT_TRUE(waypointFileText(route, nullptr, WaypointDatum::Wgs84, text, error))
        << error.toStdString();
    EXPECT_EQ(text.toStdString(), "WGS84, WGS84, 0, 0, 0, 0, 0\r\n"
                                  "Waypoint,D,T00001, -122.41940, 37.77490,,,Point 1\r\n"
                                  "Waypoint,D,T00002, -.50000, 45.00000,,,Point 2\r\n"
                                  "Waypoint,D,T00003, .25000, -.00000,,,Point 1\r\n"
                                  "Waypoint,D,T00004, 12.00000, 1.00000,,,Point 2\r\n");
}

TEST(WaypointFileTest, DatumLines) {
    EXPECT_EQ(waypointDatumLine(WaypointDatum::Wgs72), "WGS72, WGS72, 2, 0.0003121057, 0, 0, 5");
    EXPECT_EQ(waypointDatumLine(WaypointDatum::Nad27),
              "North America 1927 mean,Clarke 1866,-69.4,-0.37264639,-8,160,176");
    EXPECT_EQ(waypointDatumLine(WaypointDatum::Nad83), "North America 1983,GRS 80,0,-1.6E-7,0,0,0");
}

// The datum's own geographic coordinates of a UTM zone 10N (WGS 84) position, by cs2cs. A run
// that fails or output that is no pair of numbers fails the test (and gives NaN).
std::pair<double, double> cs2cs(int code, double easting, double northing) {
    const auto run = testsupport::runTool(
        QStringLiteral("cs2cs"),
        {QStringLiteral("-d"), QStringLiteral("9"), QStringLiteral("EPSG:32610"),
         QStringLiteral("EPSG:%1").arg(code)},
        QStringLiteral("%1 %2\n").arg(easting, 0, 'f', 3).arg(northing, 0, 'f', 3).toLatin1());
    if (!run)
        return {NAN, NAN};
    const QStringList out = QString::fromLatin1(*run).simplified().split(' ');
    bool okLat = false, okLon = false;
    const double lat = out.size() >= 2 ? out[0].toDouble(&okLat) : NAN;
    const double lon = out.size() >= 2 ? out[1].toDouble(&okLon) : NAN;
    if (!okLat || !okLon) {
        ADD_FAILURE() << "cs2cs to EPSG:" << code << " gave no coordinates: " << run->toStdString();
        return {NAN, NAN};
    }
    return {lon, lat}; // lat lon in, lon lat out
}

class WaypointDatumTest : public testing::TestWithParam<WaypointDatum> {};

// The datum line of a waypoint file gives the datum's ellipsoid as differences from WGS 84
// (da in m, df times 10000) and its shift to WGS 84 (dx, dy, dz in m). Each figure is checked
// against the published ellipsoid and shift; where the line deliberately writes another figure
// than the published one, the row says so and why. Any other difference fails.
struct DatumLineCase {
    WaypointDatum datum;
    double a, invF;                  // the datum's ellipsoid, published
    std::array<double, 3> published; // shift to WGS 84, published
    std::array<double, 3> written;   // shift as the line writes it
    const char* why;                 // reason for each written figure that differs
};

class WaypointDatumLine : public testing::TestWithParam<DatumLineCase> {};

TEST_P(WaypointDatumLine, FiguresAreThePublishedOnes) {
    const DatumLineCase& c = GetParam();
    const QStringList f = waypointDatumLine(c.datum).split(QLatin1Char(','));
    ASSERT_EQ(f.size(), 7);
    // WGS 84: a 6378137 m, 1/f 298.257223563 (NIMA TR8350.2, 3rd ed., 2000, table 3.1).
    const double da = 6378137.0 - c.a;
    const double df = (1 / 298.257223563 - 1 / c.invF) * 1e4;
    EXPECT_NEAR(f[2].toDouble(), da, 0.05);
    // Within one unit of the last digit written: the lines cut the figures rather than round
    // them (WGS 72's 0.00031210579975 is written 0.0003121057).
    const QString dfText = f[3].trimmed();
    const QString mantissa = dfText.section(QLatin1Char('E'), 0, 0);
    const int exponent = dfText.contains(QLatin1Char('E')) ? dfText.section('E', 1).toInt() : 0;
    const int decimals = mantissa.contains('.') ? int(mantissa.section('.', 1).size()) : 0;
    EXPECT_NEAR(dfText.toDouble(), df, std::pow(10.0, exponent - decimals)) << f[3].toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f[4 + i].toDouble(), c.written[i]) << "component " << i;
        if (c.written[i] != c.published[i]) {
            EXPECT_STRNE(c.why, "") << "undocumented difference in component " << i;
        }
    }
}

// Clarke 1866: a 6378206.4 m, b 6356583.8 m (EPSG ellipsoid 7008); WGS 72: a 6378135 m,
// 1/f 298.26 (EPSG 7043); GRS 80: a 6378137 m, 1/f 298.257222101 (EPSG 7019).
// Shifts: NIMA TR8350.2, 3rd ed., 2000, appendix B (NAD 27, mean for CONUS: -8, 160, 176 m,
// NAD 83: 0, 0, 0 m) and section 2 (WGS 72 to WGS 84: dz +4.5 m).
INSTANTIATE_TEST_SUITE_P(
    Published, WaypointDatumLine,
    testing::Values(
        DatumLineCase{WaypointDatum::Wgs72,
                      6378135.0,
                      298.26,
                      {0, 0, 4.5},
                      {0, 0, 5},
                      "the datum line is kept as designed, dz 5 m (published 4.5 m); the "
                      "file's coordinates are PROJ's, so only a receiver that re-applies the "
                      "line's shift sees the 0.5 m"},
        DatumLineCase{WaypointDatum::Wgs84, 6378137.0, 298.257223563, {0, 0, 0}, {0, 0, 0}, ""},
        DatumLineCase{WaypointDatum::Nad27,
                      6378206.4,
                      6378206.4 / (6378206.4 - 6356583.8),
                      {-8, 160, 176},
                      {-8, 160, 176},
                      ""},
        DatumLineCase{WaypointDatum::Nad83, 6378137.0, 298.257222101, {0, 0, 0}, {0, 0, 0}, ""}),
    [](const auto& info) {
        return waypointDatumLine(info.param.datum).section(',', 0, 0).remove(' ').toStdString();
    });

TEST_P(WaypointDatumTest, CoordinatesAreThoseOfTheDatumByProj) {
    REQUIRE_TOOL("cs2cs");
    const CoordSysPtr utm = CoordSys::projected(32610);
    ASSERT_TRUE(utm);
    const std::vector<std::pair<double, double>> vertices = {
        {551316.5, 4178310.2}, {560000.0, 4190000.0}, {499000.0, 4000000.0}};
    const Line route = lineOf({vertices});
    QString text;
    QString error;
    ASSERT_TRUE(waypointFileText(route, utm.get(), GetParam(), text, error)) << error.toStdString();
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], waypointDatumLine(GetParam()));
    for (int i = 0; i < 3; ++i) {
        const QStringList f = lines[i + 1].split(QLatin1Char(','));
        const auto [lon, lat] =
            cs2cs(waypointDatumCode(GetParam()), vertices[i].first, vertices[i].second);
        // tolerance: half a unit of the fifth decimal
        EXPECT_NEAR(f[3].toDouble(), lon, 0.5e-5 + 1e-9) << lines[i + 1].toStdString();
        EXPECT_NEAR(f[4].toDouble(), lat, 0.5e-5 + 1e-9) << lines[i + 1].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Datums, WaypointDatumTest,
                         testing::Values(WaypointDatum::Wgs72, WaypointDatum::Wgs84,
                                         WaypointDatum::Nad27, WaypointDatum::Nad83));

TEST(WaypointFileTest, TheDatumsReallyDiffer) {
    // NAD 27 lies about 100 m from WGS 84 in California: the conversion is not skipped.
    const CoordSysPtr utm = CoordSys::projected(32610);
    const Line route = lineOf({{{551316.5, 4178310.2}}});
    QString wgs;
    QString nad;
    QString error;
    ASSERT_TRUE(waypointFileText(route, utm.get(), WaypointDatum::Wgs84, wgs, error));
    ASSERT_TRUE(waypointFileText(route, utm.get(), WaypointDatum::Nad27, nad, error));
    const auto lonOf = [](const QString& text) {
        return text.split(QStringLiteral("\r\n"))[1].split(QLatin1Char(','))[3].toDouble();
    };
    const double dLon = lonOf(wgs) - lonOf(nad);
    EXPECT_GT(std::abs(dLon), 0.0005);
}

TEST(WaypointFileTest, WrittenWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("route.gps"));
    QString error;
    ASSERT_TRUE(
        writeWaypointFile(path, lineOf({{{1, 2}, {3, 4}}}), nullptr, WaypointDatum::Wgs72, error));
    const QString good = fileText(path);
    EXPECT_TRUE(good.startsWith(QStringLiteral("WGS72, WGS72")));

    // 32767 vertices are numbered up to T32767; one more is refused and the old file stays.
    std::vector<std::pair<double, double>> many(kMaxWaypoints, {1.0, 2.0});
    QString text;
    ASSERT_TRUE(waypointFileText(lineOf({many}), nullptr, WaypointDatum::Wgs84, text, error));
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("Waypoint,D,T32767, 1.00000, 2.00000,,,Point 32767\r\n")));
    many.emplace_back(1.0, 2.0);
    EXPECT_FALSE(writeWaypointFile(path, lineOf({many}), nullptr, WaypointDatum::Wgs84, error));
    EXPECT_TRUE(error.contains(QStringLiteral("32768")));
    EXPECT_EQ(fileText(path), good);

    // A vertex outside the projection's domain: nothing written.
    const CoordSysPtr utm = CoordSys::projected(32610);
    const QString other = dir.filePath(QStringLiteral("far.gps"));
    EXPECT_FALSE(writeWaypointFile(other, lineOf({{{500000, 4000000}, {1e30, 1e30}}}), utm.get(),
                                   WaypointDatum::Wgs84, error));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(writeWaypointFile(other, Line(), nullptr, WaypointDatum::Wgs84, error));
    EXPECT_FALSE(QFile::exists(other));
}

// Why a file was not written, named for the planner: the vertex outside the area a datum
// covers (PROJ would quietly convert it without the datum shift), the vertex PROJ refuses,
// too many vertices, a folder that is not there.
struct RefusalCase {
    const char* label;
    std::vector<std::pair<double, double>> vertices; // WGS 84 degrees, or UTM 10N metres
    bool utm;
    WaypointDatum datum;
    const char* reason;
};
class WaypointRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(WaypointRefusal, TheErrorNamesTheCause) {
    const RefusalCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("route.gps"));
    const CoordSysPtr map = c.utm ? CoordSys::projected(32610) : CoordSys::geographic(4326);
    QString error;
    EXPECT_FALSE(writeWaypointFile(path, lineOf({c.vertices}), map.get(), c.datum, error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WaypointRefusal,
    testing::Values(
        // EPSG area of use of NAD27 (code 4267): North America, -172.54 to -47.74 E.
        RefusalCase{"EuropeOnNad27",
                    {{-120.5, 38.25}, {10.0, 50.0}},
                    false,
                    WaypointDatum::Nad27,
                    "vertex 2 of the route (10.00000, 50.00000) lies outside the area of "
                    "North America 1927 mean"},
        RefusalCase{
            "EuropeOnNad83", {{10.0, 50.0}}, false, WaypointDatum::Nad83, "vertex 1 of the route"},
        RefusalCase{"OutsideTheProjection",
                    {{500000, 4000000}, {1e30, 1e30}},
                    true,
                    WaypointDatum::Wgs84,
                    "vertex 2 of the route cannot be converted"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WaypointFileTest, AMissingFolderIsNamed) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QString error;
    EXPECT_FALSE(writeWaypointFile(folder + QStringLiteral("/route.gps"), lineOf({{{1, 2}}}),
                                   nullptr, WaypointDatum::Wgs84, error));
    EXPECT_EQ(error, QStringLiteral("the folder %1 does not exist").arg(folder));
    EXPECT_EQ(waypointFileProblem(QStringLiteral("/x/route.gps"), error),
              QStringLiteral("The waypoint file /x/route.gps was not written: the folder %1 does "
                             "not exist.")
                  .arg(folder));
}

TrailCollectionPtr twoRoutes() {
    auto trails = makeCollection<TrailPtr>();
    auto a = std::make_shared<clsTrail>();
    a->setTrailName(QStringLiteral("Ridge Trail"));
    a->setAreaLine(std::make_shared<Line>(lineOf({{{-120.5, 38.25}, {-120.4, 38.3}}})));
    trails->add(a);
    auto b = std::make_shared<clsTrail>();
    b->setTrailName(QStringLiteral("Creek"));
    trails->add(b); // no line
    return trails;
}

TEST(GpsOutputModelTest, ListChecksAndWriting) {
    QTemporaryDir dir;
    GpsOutputModel model;
    model.SetTrails(twoRoutes());
    EXPECT_EQ(model.SetupForm(), (QStringList{"1 Ridge Trail", "2 Creek"}));
    EXPECT_EQ(model.datum, WaypointDatum::Wgs72);

    RecordingMessages messages;
    EXPECT_FALSE(model.ok(messages));
    model.selectedRoute = 0;
    model.fileName = QStringLiteral("   ");
    EXPECT_FALSE(model.ok(messages));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "You must choose a trail to export.");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(messages.shown[1].text, "You must choose a file name to export.");
    EXPECT_FALSE(model.ForwardProcess());

    // Browse: a save dialog; the name shown is the name written.
    QueuedFiles files;
    files.answers.push_back(dir.filePath(QStringLiteral("ridge")));
    model.browse(files);
    EXPECT_EQ(files.asked, (std::vector<QString>{"save"}));
    EXPECT_EQ(model.fileName, dir.filePath(QStringLiteral("ridge.gps")));
    files.answers.push_back(QString());
    model.browse(files);
    EXPECT_EQ(model.fileName, dir.filePath(QStringLiteral("ridge.gps")));

    model.datum = WaypointDatum::Wgs84;
    EXPECT_TRUE(model.ok(messages));
    EXPECT_TRUE(model.ForwardProcess());
    const CoordSysPtr wgs84 = CoordSys::geographic(4326);
    QString error;
    ASSERT_TRUE(model.writeFile(wgs84.get(), error)) << error.toStdString();
    EXPECT_EQ(fileText(model.fileName).toStdString(),
              "WGS84, WGS84, 0, 0, 0, 0, 0\r\n"
              "Waypoint,D,T00001, -120.50000, 38.25000,,,Point 1\r\n"
              "Waypoint,D,T00002, -120.40000, 38.30000,,,Point 2\r\n");

    model.selectedRoute = 1; // a route without a line writes nothing
    model.fileName = dir.filePath(QStringLiteral("creek.gps"));
    EXPECT_FALSE(model.writeFile(wgs84.get(), error));
    EXPECT_FALSE(QFile::exists(model.fileName));
}

TEST(GpsOutputModelTest, EmptyCollectionAlwaysAsksForATrail) {
    GpsOutputModel model;
    model.SetTrails(makeCollection<TrailPtr>());
    EXPECT_TRUE(model.SetupForm().isEmpty());
    model.selectedRoute = 0;
    model.fileName = QStringLiteral("x.gps");
    RecordingMessages messages;
    EXPECT_FALSE(model.ok(messages));
    EXPECT_EQ(messages.shown.at(0).text, "You must choose a trail to export.");
}

} // namespace
} // namespace fenmap
