// Coordinate systems: properties by code, .prj reading and writing, the catalogue, and shape
// conversion checked against PROJ's own cs2cs on the same points.
#include "mapcomponent/coordsys.h"

#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <thread>
#include <tuple>

namespace fenmap {
namespace {

using test::runTool;
using test::sharedData;

// Expected values from the EPSG registry entries (and their ESRI WKT as projinfo writes it).
struct PropertyCase {
    int code;
    bool projected;
    const char* unit;
    const char* projection;
    int projectionType;
    const char* datum;
    const char* spheroid;
    double originLongitude; // key 3080 (or 3084 for two-parallel Lambert)
    double falseEasting;    // key 3082 (or 3086)
};

class CoordSysProperties : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(CoordSysProperties, MatchTheRegistry) {
    const PropertyCase& c = GetParam();
    CoordSysPtr cs = CoordSys::fromCode(c.code);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->typeCode(), c.code);
    EXPECT_EQ(cs->isProjected(), c.projected);
    EXPECT_EQ(cs->unitName(), c.unit);
    EXPECT_EQ(cs->projectionName(), c.projection);
    EXPECT_EQ(cs->projectionType(), c.projectionType);
    EXPECT_EQ(cs->datumName(), c.datum);
    EXPECT_EQ(cs->spheroidName(), c.spheroid);
    if (c.projectionType == 8) {
        EXPECT_NEAR(cs->parameter(3084), c.originLongitude, 1e-9);
        EXPECT_NEAR(cs->parameter(3086), c.falseEasting, 1e-3);
    } else {
        EXPECT_NEAR(cs->parameter(ProjParm::NatOriginLong), c.originLongitude, 1e-9);
        EXPECT_NEAR(cs->parameter(ProjParm::FalseEasting), c.falseEasting, 1e-3);
    }
    // The kind-checked factories agree with the system's kind.
    EXPECT_EQ(CoordSys::projected(c.code) != nullptr, c.projected);
    EXPECT_EQ(CoordSys::geographic(c.code) != nullptr, !c.projected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CoordSysProperties,
    ::testing::Values(
        PropertyCase{32210, true, "Meter", "Transverse_Mercator", 1, "D_WGS_1972", "WGS_1972", -123,
                     500000},
        PropertyCase{32360, true, "Meter", "Transverse_Mercator", 1, "D_WGS_1972", "WGS_1972", 177,
                     500000},
        PropertyCase{4008, false, "Degree", "", 0, "D_Clarke_1866", "Clarke_1866", 0, 0},
        PropertyCase{4326, false, "Degree", "", 0, "D_WGS_1984", "WGS_1984", 0, 0},
        // NAD83 / California zone 3 (ftUS): false easting 2000000 m = 6561666.667 US feet.
        PropertyCase{2227, true, "Foot_US", "Lambert_Conformal_Conic", 8, "D_North_American_1983",
                     "GRS_1980", -120.5, 6561666.667},
        // NAD83 / Arizona East (ft): international feet.
        PropertyCase{2222, true, "Foot", "Transverse_Mercator", 1, "D_North_American_1983",
                     "GRS_1980", -110.0 - 10.0 / 60, 700000},
        // An ESRI code that EPSG lacks.
        PropertyCase{102100, true, "Meter", "Mercator_Auxiliary_Sphere", 7, "D_WGS_1984",
                     "WGS_1984", 0, 0}),
    [](const auto& info) { return std::to_string(info.param.code); });

TEST(CoordSysCodes, UnknownOrWrongKindGiveNull) {
    for (int code : {0, -4326, 1, 999999, 5773 /* EGM96 height, vertical */, 4978 /* geocentric */,
                     7405 /* compound */}) {
        EXPECT_EQ(CoordSys::fromCode(code), nullptr) << code;
    }
    EXPECT_EQ(CoordSys::projected(4326), nullptr);
    EXPECT_EQ(CoordSys::geographic(32210), nullptr);
}

TEST(CoordSysCodes, ParameterTablesOfTheReport) {
    EXPECT_EQ(CoordSys::parameterNames(1),
              QStringList({"moParm_OriginLatitude[3081]", "moParm_OriginLongitude[3080]",
                           "moParm_ScaleFactorAtOrigin[3092]", "moParm_FalseEasting[3082]",
                           "moParm_FalseNorthing[3083]"}));
    EXPECT_TRUE(CoordSys::parameterNames(0).isEmpty());
    EXPECT_EQ(CoordSys::parameterKeyName(3083), "FalseNorthing");
    EXPECT_TRUE(CoordSys::parameterKeyName(3077).isEmpty());
    CoordSysPtr utm = CoordSys::projected(32210);
    ASSERT_NE(utm, nullptr);
    EXPECT_DOUBLE_EQ(utm->parameter(ProjParm::ScaleAtNatOrigin), 0.9996);
    EXPECT_DOUBLE_EQ(utm->parameter(ProjParm::NatOriginLat), 0.0);
    EXPECT_TRUE(std::isnan(utm->parameter(ProjParm::StdParallel2)));
    EXPECT_TRUE(std::isnan(utm->parameter(12345)));
    EXPECT_EQ(CoordSys::geographic(4008)->parameter(ProjParm::FalseEasting), 0.0);
}

TEST(CoordSysCatalogue, ListsHoldTheSystemsTheControlUses) {
    const auto& projected = CoordSys::projectedSystems();
    const auto& geographic = CoordSys::geographicSystems();
    ASSERT_GT(projected.size(), 4000u);
    ASSERT_GT(geographic.size(), 400u);
    auto find = [](const std::vector<CoordSys::Entry>& list, int code) {
        return std::find_if(list.begin(), list.end(),
                            [code](const auto& e) { return e.code == code; });
    };
    for (int zone = 1; zone <= 60; ++zone) {
        EXPECT_NE(find(projected, 32200 + zone), projected.end()) << zone;
        EXPECT_NE(find(projected, 32300 + zone), projected.end()) << zone;
    }
    ASSERT_NE(find(projected, 32210), projected.end());
    EXPECT_EQ(find(projected, 32210)->name, "WGS 72 / UTM zone 10N");
    EXPECT_NE(find(projected, 102003), projected.end()); // USA Contiguous Albers, ESRI only
    EXPECT_NE(find(geographic, 4326), geographic.end());
    EXPECT_EQ(find(geographic, 32210), geographic.end());
    EXPECT_TRUE(CoordSys::projectedSystemNames().contains("WGS 72 / UTM zone 10N[32210]"));
    // Every listed code can be made, and of the listed kind (a sample across the lists).
    for (std::size_t i = 0; i < projected.size(); i += 97) {
        CoordSysPtr cs = CoordSys::fromCode(projected[i].code);
        ASSERT_NE(cs, nullptr) << projected[i].code;
        EXPECT_TRUE(cs->isProjected()) << projected[i].code;
    }
    for (std::size_t i = 0; i < geographic.size(); i += 23) {
        CoordSysPtr cs = CoordSys::fromCode(geographic[i].code);
        ASSERT_NE(cs, nullptr) << geographic[i].code;
        EXPECT_FALSE(cs->isProjected()) << geographic[i].code;
    }
}

TEST(CoordSysFiles, ReadsEsriPrjAndCoveragePrjAdf) {
    // An ESRI .prj as ArcGIS writes it, and a GRID's keyword-form prj.adf: both UTM 34N WGS 84.
    for (CoordSysPtr cs : {CoordSys::fromPrjFile(sharedData("prj/wgs84_utm34n_esri.prj")),
                           CoordSys::fromArcInfoPrj(sharedData("grid/ndvi/prj.adf"))}) {
        ASSERT_NE(cs, nullptr);
        EXPECT_TRUE(cs->isProjected());
        EXPECT_EQ(cs->typeCode(), 32634);
        EXPECT_EQ(cs->unitName(), "Meter");
        EXPECT_EQ(cs->datumName(), "D_WGS_1984");
        EXPECT_DOUBLE_EQ(cs->parameter(ProjParm::NatOriginLong), 21.0);
        EXPECT_TRUE(cs->isSame(*CoordSys::projected(32634)));
    }
}

// A .prj holding OGC WKT (GDAL's text of EPSG:26711, NAD27 / UTM zone 11N) is read as well as
// ESRI's dialect.
TEST(CoordSysFiles, ReadsOgcWktPrj) {
    REQUIRE_TOOL("gdalsrsinfo");
    auto wkt = runTool("gdalsrsinfo", {"-o", "wkt1", "EPSG:26711"});
    ASSERT_TRUE(wkt);
    QTemporaryDir dir;
    const QString path = dir.filePath("ogc.prj");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wkt->toUtf8());
    f.close();
    CoordSysPtr cs = CoordSys::fromPrjFile(path);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->typeCode(), 26711);
    EXPECT_EQ(cs->unitName(), "Meter");
    EXPECT_EQ(cs->datumName(), "D_North_American_1927");
    EXPECT_EQ(cs->spheroidName(), "Clarke_1866");
    EXPECT_DOUBLE_EQ(cs->parameter(ProjParm::NatOriginLong), -117.0);
}

TEST(CoordSysFiles, UnreadableInputGivesNull) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray cases[] = {
        "", "garbage that is no projection", "PROJCS[\"broken\",GEOGCS[", "\x00\x01\x02\xff",
        "GEOGCS[\"x\",DATUM[\"y\",SPHEROID[\"z\",0,0]],PRIMEM[\"G\",0],UNIT[\"Degree\",0]]"};
    int i = 0;
    for (const QByteArray& text : cases) {
        const QString path = dir.filePath(QString("bad%1.prj").arg(i++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_EQ(CoordSys::fromPrjFile(path), nullptr) << text.constData();
        EXPECT_EQ(CoordSys::fromArcInfoPrj(path), nullptr) << text.constData();
    }
    EXPECT_EQ(CoordSys::fromPrjFile(dir.filePath("absent.prj")), nullptr);
    EXPECT_EQ(CoordSys::fromWkt(""), nullptr);
}

// The .prj written for a system reads back through GDAL's gdalsrsinfo as the same system.
TEST(CoordSysFiles, ExportedPrjReadsBackInGdalsrsinfo) {
    REQUIRE_TOOL("gdalsrsinfo");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int code : {4008, 32210, 32305, 2227}) {
        CoordSysPtr cs = CoordSys::fromCode(code);
        ASSERT_NE(cs, nullptr);
        const QString path = dir.filePath(QString("cs%1.prj").arg(code));
        ASSERT_TRUE(cs->exportToPrj(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(written.startsWith(cs->isProjected() ? "PROJCS[" : "GEOGCS["));
        CoordSysPtr back = CoordSys::fromPrjFile(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->typeCode(), code);
        // GDAL reads the file as the same system as the registry's entry.
        auto fromFile = runTool("gdalsrsinfo", {"-o", "proj4", path});
        auto fromCode = runTool("gdalsrsinfo", {"-o", "proj4", QString("EPSG:%1").arg(code)});
        ASSERT_TRUE(fromFile && fromCode);
        EXPECT_EQ(fromFile->trimmed(), fromCode->trimmed());
        auto epsg = runTool("gdalsrsinfo", {"-e", "-o", "epsg", path});
        ASSERT_TRUE(epsg);
        EXPECT_TRUE(epsg->contains(QString("EPSG:%1").arg(code))) << epsg->toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Conversions against cs2cs

struct Authority {
    const char* name;
    int code;
};

QString crsText(const Authority& a) {
    return QString("%1:%2").arg(a.name).arg(a.code);
}

// Converts (x, y) pairs (longitude and latitude first for geographic systems) with cs2cs.
// cs2cs takes and gives geographic coordinates in the EPSG axis order, latitude first. A run
// that fails, or output that is not one pair per input point, fails the test and gives nullopt.
std::optional<std::vector<std::pair<double, double>>>
cs2cs(const Authority& from, const Authority& to, const std::vector<std::pair<double, double>>& pts,
      bool fromGeographic, bool toGeographic) {
    QByteArray input;
    for (auto [x, y] : pts) {
        if (fromGeographic) {
            std::swap(x, y);
        }
        input += QByteArray::number(x, 'f', 12) + " " + QByteArray::number(y, 'f', 12) + "\n";
    }
    auto out = runTool("cs2cs", {"-f", "%.12f", crsText(from), crsText(to)}, input);
    if (!out) {
        return std::nullopt;
    }
    std::vector<std::pair<double, double>> result;
    for (const QString& line : out->split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        bool okX = false, okY = false;
        double x = f.size() >= 2 ? f[0].toDouble(&okX) : 0;
        double y = f.size() >= 2 ? f[1].toDouble(&okY) : 0;
        if (!okX || !okY) {
            ADD_FAILURE() << "cs2cs " << crsText(from).toStdString() << " "
                          << crsText(to).toStdString()
                          << " gave an unreadable line: " << line.toStdString();
            return std::nullopt;
        }
        if (toGeographic) {
            std::swap(x, y);
        }
        result.emplace_back(x, y);
    }
    return result;
}

struct ConversionCase {
    Authority from;
    Authority to;
    std::vector<std::pair<double, double>> points;
};

std::vector<ConversionCase> conversionCases() {
    std::vector<ConversionCase> cases;
    // Every WGS 72 UTM zone, north and south, from and to the storage system 4008, at points
    // inside the zone and up to 2.5 degrees from its central meridian.
    for (int zone = 1; zone <= 60; ++zone) {
        const double cm = -183.0 + 6 * zone;
        cases.push_back({{"EPSG", 4008}, {"EPSG", 32200 + zone}, {{cm - 2, 45}, {cm + 2.5, 0.5}}});
        cases.push_back(
            {{"EPSG", 4008}, {"EPSG", 32300 + zone}, {{cm + 1, -33}, {cm - 2.5, -0.5}}});
    }
    cases.push_back({{"EPSG", 32210}, {"EPSG", 4008}, {{500000, 5000000}, {342369.41, 4984894.8}}});
    cases.push_back({{"EPSG", 32210}, {"EPSG", 32211}, {{700000, 5000000}}});
    cases.push_back({{"EPSG", 4326}, {"EPSG", 32210}, {{-125, 45}, {-121.5, 38.2}}});
    cases.push_back({{"EPSG", 4267}, {"EPSG", 26711}, {{-119.5, 37.75}}});
    cases.push_back({{"EPSG", 4326}, {"EPSG", 2227}, {{-121.9, 37.3}}});
    cases.push_back({{"EPSG", 4326}, {"ESRI", 102100}, {{-122.4, 37.8}, {151.2, -33.9}}});
    cases.push_back({{"EPSG", 4326}, {"EPSG", 3031}, {{0, -75}, {140, -66}}});
    return cases;
}

TEST(CoordSysConversion, ShapesAgreeWithCs2cs) {
    REQUIRE_TOOL("cs2cs");
    for (const ConversionCase& c : conversionCases()) {
        SCOPED_TRACE(crsText(c.from).toStdString() + " -> " + crsText(c.to).toStdString());
        CoordSysPtr from = CoordSys::fromCode(c.from.code);
        CoordSysPtr to = CoordSys::fromCode(c.to.code);
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        auto expected = cs2cs(c.from, c.to, c.points, !from->isProjected(), !to->isProjected());
        // A code cs2cs rejects fails this case and the loop goes on with the next.
        if (!expected)
            continue;
        ASSERT_EQ(expected->size(), c.points.size());
        // Tolerance 1 mm in projected systems, 1e-9 degree (0.1 mm) in geographic ones.
        const double tol = to->isProjected() ? 1e-3 : 1e-9;
        // Each point alone, and all of them as one line: both roads give the same numbers.
        Points pts;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            const Point p(c.points[i].first, c.points[i].second);
            pts.add(p);
            PointPtr q = to->convertPoint(p, *from);
            ASSERT_NE(q, nullptr);
            EXPECT_NEAR(q->x(), (*expected)[i].first, tol);
            EXPECT_NEAR(q->y(), (*expected)[i].second, tol);
        }
        if (pts.count() >= 2) {
            LinePtr line = to->convertLine(Line({pts}), *from);
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(line->part(0).count(), pts.count());
            for (int i = 0; i < pts.count(); ++i) {
                EXPECT_NEAR(line->part(0).item(i).x(), (*expected)[i].first, tol);
                EXPECT_NEAR(line->part(0).item(i).y(), (*expected)[i].second, tol);
            }
        }
    }
}

// A pair of systems is set up once for the process and copied into each thread that converts
// with it. Set up ahead on a thread that has ended since (its PROJ context is gone), or asked
// for by several threads at once (one sets it up, the others wait for it), the pair converts
// in every thread as cs2cs does. The pairs are of zone 32, which no other test here uses, so
// that this test makes their first set-up.
TEST(CoordSysConversion, PairsSetUpOnceConvertInEveryThread) {
    REQUIRE_TOOL("cs2cs");
    const Authority storageCode{"EPSG", 4008}, wgs84Code{"EPSG", 32632}, wgs72Code{"EPSG", 32232};
    CoordSysPtr storage = CoordSys::fromCode(storageCode.code);
    CoordSysPtr wgs84 = CoordSys::fromCode(wgs84Code.code);
    CoordSysPtr wgs72 = CoordSys::fromCode(wgs72Code.code);
    ASSERT_TRUE(storage && wgs84 && wgs72);
    const std::pair<double, double> lonLat{9.25, 48.5}, grid{518000.0, 5372000.0};
    const auto toWgs84 = cs2cs(storageCode, wgs84Code, {lonLat}, true, false);
    const auto toWgs72 = cs2cs(wgs84Code, wgs72Code, {grid}, false, false);
    ASSERT_TRUE(toWgs84 && toWgs84->size() == 1 && toWgs72 && toWgs72->size() == 1);

    std::thread([&] { CoordSys::prepareConversion(*storage, *wgs84); }).join();
    constexpr int kThreads = 4;
    std::vector<std::array<PointPtr, 2>> got(kThreads + 1);
    auto convert = [&](int i) {
        got[i] = {wgs84->convertPoint(Point(lonLat.first, lonLat.second), *storage),
                  wgs72->convertPoint(Point(grid.first, grid.second), *wgs84)};
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(convert, i);
    for (std::thread& t : threads)
        t.join();
    convert(kThreads); // and the test's own thread, after them
    for (int i = 0; i <= kThreads; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(got[i][0] && got[i][1]);
        // Tolerance 1 mm.
        EXPECT_NEAR(got[i][0]->x(), toWgs84->front().first, 1e-3);
        EXPECT_NEAR(got[i][0]->y(), toWgs84->front().second, 1e-3);
        EXPECT_NEAR(got[i][1]->x(), toWgs72->front().first, 1e-3);
        EXPECT_NEAR(got[i][1]->y(), toWgs72->front().second, 1e-3);
    }
}

// The way back of a pair already set up is that pair's operation run backwards, not a search of
// its own; it must give what PROJ's own search for the way back gives, datum shifts included
// (NAD27 has alternatives by area: the United States' and Canada's grids, or none).
TEST(CoordSysConversion, TheWayBackOfAPairAgreesWithCs2cs) {
    REQUIRE_TOOL("cs2cs");
    const struct {
        Authority from, to;
        std::pair<double, double> there; // a place in `to`
    } cases[] = {
        {{"EPSG", 4326}, {"EPSG", 32610}, {552000.0, 4180000.0}},
        {{"EPSG", 32610}, {"EPSG", 32210}, {551990.0, 4179950.0}},
        {{"EPSG", 4267}, {"EPSG", 4326}, {-121.3, 38.6}},
        {{"EPSG", 4267}, {"EPSG", 4326}, {-79.4, 43.7}},
        {{"EPSG", 4267}, {"EPSG", 4326}, {-157.8, 21.3}},
        {{"EPSG", 26910}, {"EPSG", 32610}, {552000.0, 4180000.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.code) + " -> " + std::to_string(c.to.code) + " at " +
                     std::to_string(c.there.first));
        const CoordSysPtr from = CoordSys::fromCode(c.from.code);
        const CoordSysPtr to = CoordSys::fromCode(c.to.code);
        ASSERT_TRUE(from && to);
        CoordSys::prepareConversion(*from, *to);
        const PointPtr back = from->convertPoint(Point(c.there.first, c.there.second), *to);
        const auto expected =
            cs2cs(c.to, c.from, {c.there}, !to->isProjected(), !from->isProjected());
        ASSERT_TRUE(back && expected && expected->size() == 1);
        const double tolerance = from->isProjected() ? 1e-3 : 1e-8; // 1 mm
        EXPECT_NEAR(back->x(), expected->front().first, tolerance);
        EXPECT_NEAR(back->y(), expected->front().second, tolerance);
    }
}

// ---------------------------------------------------------------------------------------------
// Ellipsoids and datum shifts against published values
//
// The control takes its systems from PROJ's database, and the cs2cs agreement above reads the
// same database: a wrong figure there would pass it. So the figures the control's systems carry
// are checked here against published tables written into the test, and against PROJ's
// built-in named ellipsoids (`cs2cs -le`, compiled into PROJ, not read from its database).
// The control keeps no ellipsoid or datum figures of its own, so there is no deliberate
// difference from the published values; the one design choice is listed with the shifts.

struct EllipsoidCase {
    int code;                 // a system the control uses
    const char* spheroid;     // ESRI spelling
    const char* projName;     // PROJ's named ellipsoid
    double semiMajorM;        // published a
    double inverseFlattening; // published 1/f (from a and b where the source gives b)
    const char* source;
};

// Clarke 1866: a 6378206.4 m, b 6356583.8 m (EPSG dataset, ellipsoid 7008; 1/f = a/(a-b)).
// WGS 72: a 6378135 m, 1/f 298.26 (EPSG 7043; DMA TR 8350.2, 1987).
// WGS 84: a 6378137 m, 1/f 298.257223563 (EPSG 7030; NIMA TR8350.2, 3rd ed., 2000, table 3.1).
// GRS 1980: a 6378137 m, 1/f 298.257222101 (EPSG 7019; Moritz, Bull. Geod. 54, 1980).
constexpr double kClarke1866InvF = 6378206.4 / (6378206.4 - 6356583.8);

class CoordSysEllipsoids : public ::testing::TestWithParam<EllipsoidCase> {};

TEST_P(CoordSysEllipsoids, MatchPublishedValues) {
    const EllipsoidCase& c = GetParam();
    CoordSysPtr cs = CoordSys::fromCode(c.code);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->spheroidName(), c.spheroid);
    // a to 1 mm, 1/f to 1e-9 (the published figures carry 9 decimals at most).
    EXPECT_NEAR(cs->semiMajorAxisM(), c.semiMajorM, 1e-3) << c.source;
    EXPECT_NEAR(cs->inverseFlattening(), c.inverseFlattening, 1e-9) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    SystemsOfTheControl, CoordSysEllipsoids,
    ::testing::Values(
        EllipsoidCase{4008, "Clarke_1866", "clrk66", 6378206.4, kClarke1866InvF, "EPSG 7008"},
        EllipsoidCase{26711, "Clarke_1866", "clrk66", 6378206.4, kClarke1866InvF, "EPSG 7008"},
        EllipsoidCase{4322, "WGS_1972", "WGS72", 6378135.0, 298.26, "EPSG 7043"},
        EllipsoidCase{32210, "WGS_1972", "WGS72", 6378135.0, 298.26, "EPSG 7043"},
        EllipsoidCase{32360, "WGS_1972", "WGS72", 6378135.0, 298.26, "EPSG 7043"},
        EllipsoidCase{4326, "WGS_1984", "WGS84", 6378137.0, 298.257223563, "EPSG 7030"},
        EllipsoidCase{102100, "WGS_1984", "WGS84", 6378137.0, 298.257223563, "EPSG 7030"},
        EllipsoidCase{2227, "GRS_1980", "GRS80", 6378137.0, 298.257222101, "EPSG 7019"}),
    [](const auto& info) { return std::to_string(info.param.code); });

// The published table above, against PROJ's built-in named ellipsoids: catches a typo in the
// test's own table as well as one in PROJ.
TEST(CoordSysEllipsoidTable, AgreesWithProjNamedEllipsoids) {
    REQUIRE_TOOL("cs2cs");
    const auto list = runTool("cs2cs", {"-le"});
    ASSERT_TRUE(list);
    std::map<QString, std::pair<double, double>> named; // name -> (a, 1/f)
    for (const QString& line : list->split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        if (f.size() < 3 || !f[1].startsWith("a="))
            continue;
        const double a = f[1].mid(2).toDouble();
        double invF = 0;
        if (f[2].startsWith("rf="))
            invF = f[2].mid(3).toDouble();
        else if (f[2].startsWith("b="))
            invF = a / (a - f[2].mid(2).toDouble());
        named[f[0]] = {a, invF};
    }
    ASSERT_GT(named.size(), 10u) << "cs2cs -le gave no readable list:\n" << list->toStdString();
    for (const auto& c : {EllipsoidCase{0, "", "clrk66", 6378206.4, kClarke1866InvF, "EPSG 7008"},
                          EllipsoidCase{0, "", "WGS72", 6378135.0, 298.26, "EPSG 7043"},
                          EllipsoidCase{0, "", "WGS84", 6378137.0, 298.257223563, "EPSG 7030"},
                          EllipsoidCase{0, "", "GRS80", 6378137.0, 298.257222101, "EPSG 7019"}}) {
        SCOPED_TRACE(c.projName);
        ASSERT_EQ(named.count(c.projName), 1u);
        EXPECT_NEAR(named[c.projName].first, c.semiMajorM, 1e-3);
        EXPECT_NEAR(named[c.projName].second, c.inverseFlattening, 1e-9);
    }
}

// Geodetic (degrees, height 0) to earth-centred cartesian metres on an ellipsoid.
std::array<double, 3> toCartesian(double lonDeg, double latDeg, double a, double invF) {
    const double f = 1 / invF, e2 = f * (2 - f);
    const double lon = lonDeg * M_PI / 180, lat = latDeg * M_PI / 180;
    const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    return {n * std::cos(lat) * std::cos(lon), n * std::cos(lat) * std::sin(lon),
            n * (1 - e2) * std::sin(lat)};
}

// Earth-centred cartesian metres to longitude and latitude in degrees, by iteration on the
// latitude (converges to 1e-14 rad in a few steps near the surface).
std::pair<double, double> toGeodetic(const std::array<double, 3>& xyz, double a, double invF) {
    const double f = 1 / invF, e2 = f * (2 - f);
    const double p = std::hypot(xyz[0], xyz[1]);
    double lat = std::atan2(xyz[2], p * (1 - e2));
    for (int i = 0; i < 10; ++i) {
        const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
        const double h = p / std::cos(lat) - n;
        lat = std::atan2(xyz[2], p * (1 - e2 * n / (n + h)));
    }
    return {std::atan2(xyz[1], xyz[0]) * 180 / M_PI, lat * 180 / M_PI};
}

// A datum shift the control performs, as the published seven parameters (position vector
// convention: translations in m, rotations in arc seconds, scale in ppm).
struct ShiftCase {
    const char* name;
    int from, to;
    double fromA, fromInvF, toA, toInvF;
    double tx, ty, tz, rx, ry, rz, ppm;
    const char* source;
};

class CoordSysDatumShifts : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(CoordSysDatumShifts, MatchThePublishedParameters) {
    const ShiftCase& c = GetParam();
    CoordSysPtr from = CoordSys::geographic(c.from);
    CoordSysPtr to = CoordSys::geographic(c.to);
    ASSERT_TRUE(from && to);
    const double sec = M_PI / (180 * 3600);
    const double rx = c.rx * sec, ry = c.ry * sec, rz = c.rz * sec, s = 1 + c.ppm * 1e-6;
    for (auto [lon, lat] : {std::pair{0.0, 0.0},
                            {-123.0, 45.0},
                            {151.2, -33.9},
                            {-170.0, 65.0},
                            {30.0, -60.0},
                            {100.0, 10.0}}) {
        SCOPED_TRACE(std::to_string(lon) + " " + std::to_string(lat));
        double eLon = lon, eLat = lat; // no ellipsoid given: degrees stay as they are
        if (c.fromA > 0) {
            const auto x = toCartesian(lon, lat, c.fromA, c.fromInvF);
            const std::array<double, 3> y = {c.tx + s * (x[0] - rz * x[1] + ry * x[2]),
                                             c.ty + s * (rz * x[0] + x[1] - rx * x[2]),
                                             c.tz + s * (-ry * x[0] + rx * x[1] + x[2])};
            std::tie(eLon, eLat) = toGeodetic(y, c.toA, c.toInvF);
        }
        PointPtr q = to->convertPoint(Point(lon, lat), *from);
        ASSERT_NE(q, nullptr);
        // 1e-8 degree is about 1 mm.
        EXPECT_NEAR(q->x(), eLon, 1e-8) << c.source;
        EXPECT_NEAR(q->y(), eLat, 1e-8) << c.source;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Published, CoordSysDatumShifts,
    ::testing::Values(
        // WGS 72 to WGS 84: dz +4.5 m, rz +0.554", scale +0.219 ppm (EPSG dataset,
        // transformation 1238, from DMA TR 8350.2, 1987). The UTM zones 322xx/323xx of the
        // control are on WGS 72; layers on WGS 84 meet them through this shift.
        ShiftCase{"Wgs72ToWgs84", 4322, 4326, 6378135.0, 298.26, 6378137.0, 298.257223563, 0, 0,
                  4.5, 0, 0, 0.554, 0.219, "EPSG 1238"},
        // NAD83 to WGS 84: no shift (EPSG dataset, transformation 1188, accuracy 4 m).
        ShiftCase{"Nad83ToWgs84", 4269, 4326, 6378137.0, 298.257222101, 6378137.0, 298.257223563, 0,
                  0, 0, 0, 0, 0, 0, "EPSG 1188"},
        // The design's one choice: the storage system 4008 names only the Clarke 1866
        // ellipsoid, no datum, so records stored in it convert to and from WGS 72 with no
        // shift at all (degrees unchanged), where a datum on that ellipsoid (NAD27) would
        // shift by up to some hundred metres. Stored records rely on this.
        ShiftCase{"StorageToWgs72Unshifted", 4008, 4322, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  "storage system without datum"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoordSysConversion, KindsOfShapesAndFailures) {
    CoordSysPtr geo = CoordSys::geographic(4008);
    CoordSysPtr utm = CoordSys::projected(32210);
    ASSERT_TRUE(geo && utm);
    // A polygon keeps its rings, an ellipse becomes a polygon, a rectangle bounds the result.
    const Polygon square({Points{{-124, 45}, {-124, 46}, {-123, 46}, {-123, 45}}});
    ShapePtr poly = utm->convert(square, *geo);
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->shapeType(), ShapeType::Polygon);
    const auto& converted = static_cast<const Polygon&>(*poly);
    ASSERT_EQ(converted.partCount(), 1);
    ASSERT_EQ(converted.part(0).count(), 4);
    for (int i = 0; i < 4; ++i) {
        PointPtr alone = utm->convertPoint(square.part(0).item(i), *geo);
        EXPECT_EQ(converted.part(0).item(i).x(), alone->x());
        EXPECT_EQ(converted.part(0).item(i).y(), alone->y());
    }
    ShapePtr ring = geo->convert(Ellipse::circle(Point(500000, 5000000), 1000), *utm);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->shapeType(), ShapeType::Polygon);
    ShapePtr rect = geo->convert(Rectangle(400000, 5100000, 600000, 4900000), *utm);
    ASSERT_NE(rect, nullptr);
    ASSERT_EQ(rect->shapeType(), ShapeType::Rectangle);
    // Round trip of the rectangle's corners lies inside the converted rectangle.
    for (auto [x, y] : {std::pair{400000.0, 5100000.0}, {600000.0, 4900000.0}}) {
        PointPtr g = geo->convertPoint(Point(x, y), *utm);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(static_cast<const Rectangle&>(*rect).contains(*g));
    }
    // Round trip geographic -> UTM -> geographic returns the point (1e-9 degree).
    PointPtr there = utm->convertPoint(Point(-122.25, 47.5), *geo);
    PointPtr back = geo->convertPoint(*there, *utm);
    EXPECT_NEAR(back->x(), -122.25, 1e-9);
    EXPECT_NEAR(back->y(), 47.5, 1e-9);
    // Outside the projection's domain, or NaN input: null, and raw arrays left untouched.
    CoordSysPtr mercator = CoordSys::projected(3857);
    EXPECT_EQ(mercator->convertPoint(Point(0, 95), *geo), nullptr); // no such latitude
    EXPECT_EQ(utm->convertPoint(Point(std::nan(""), 45), *geo), nullptr);
    double x[2] = {0, 10};
    double y[2] = {10, 95};
    EXPECT_FALSE(mercator->convertCoordinates(x, y, 2, *geo));
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(y[0], 10);
}

} // namespace
} // namespace fenmap
