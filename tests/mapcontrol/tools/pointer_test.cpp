// Pointer feedback: the three panel texts, the readout zone and a failure reported once.
#include "toolfixture.h"
#include "tools/pointerfeedback.h"

#include <proj.h>

namespace fenmap::testing {
namespace {

struct PanelCase {
    double lon;
    double lat;
    const char* panel1;
};
class LatLongPanel : public ::testing::TestWithParam<PanelCase> {};
TEST_P(LatLongPanel, Text) {
    EXPECT_EQ(latLongText(GetParam().lon, GetParam().lat), QString::fromUtf8(GetParam().panel1));
}
INSTANTIATE_TEST_SUITE_P(
    Examples, LatLongPanel,
    ::testing::Values(PanelCase{12.5, 47.25, "Lat: 47.2500 N  Long: 12.5000 E "},
                      PanelCase{-122.41942, 37.77493, "Lat: 37.7749 N  Long: 122.4194 W "},
                      PanelCase{0.0, 0.0,
                                "Lat: 0.0000 N  Long: 0.0000 W "}, // lon 0 is W, lat 0 is N
                      PanelCase{151.2, -33.86, "Lat: 33.8600 S  Long: 151.2000 E "}));

TEST(UtmPanel, Text) {
    EXPECT_EQ(utmText(537996.34, 5232415.07, 12.5, 47.25, 33),
              QStringLiteral("UTM: X 537996.3 E  Y: 5232415.1 N  Zone 33"));
    EXPECT_EQ(utmText(-1.0, -5.0, -1, -1, 0), QStringLiteral("UTM: X 1.0 W  Y: 5.0 S "));
}

class PointerTest : public ToolFixture {
protected:
    PointerReadout moveTo(double x, double y) {
        return pointerReadout(Point(x, y), view.coordinateSystem().get(), state);
    }
};

// At 12.5 E, 47.25 N the zone is 33 north (code 32233); easting and northing are PROJ's.
TEST_F(PointerTest, GeographicMapReadout) {
    useMap(4008, Rectangle(10, 50, 15, 45));
    state.MapCoordSysName = QStringLiteral("GCS_Clarke_1866");
    const PointerReadout r = moveTo(12.5, 47.25);
    ASSERT_TRUE(r.located);
    EXPECT_EQ(r.panel1, QStringLiteral("Lat: 47.2500 N  Long: 12.5000 E "));
    EXPECT_EQ(r.panel3, QStringLiteral("GCS_Clarke_1866"));
    ASSERT_TRUE(state.UtmCoordSys);
    EXPECT_EQ(state.UtmCoordSys->typeCode(), 32233);

    PJ_CONTEXT* c = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(c, "EPSG:4008", "EPSG:32233", nullptr);
    PJ* pj = proj_normalize_for_visualization(c, raw);
    const PJ_COORD u = proj_trans(pj, PJ_FWD, proj_coord(12.5, 47.25, 0, 0));
    proj_destroy(pj);
    proj_destroy(raw);
    proj_context_destroy(c);
    EXPECT_EQ(r.panel2, utmText(u.xy.x, u.xy.y, 12.5, 47.25, 33));
}

// Panel 4 is the MGRS reference of the WGS 84 position: on a WGS 84 map GeoConvert's
// (`echo "45.33 -121.76" | GeoConvert -m -p 0`: 10TER9716820358); on a map in NAD27 the same
// numbers lie some 90 m away once the datum is shifted, so the reference differs from the one of
// the unshifted latitude and longitude.
TEST_F(PointerTest, MgrsPanelIsTheWgs84Reference) {
    useMap(4326, Rectangle(-122, 46, -121, 45));
    EXPECT_EQ(moveTo(-121.76, 45.33).panel4, QStringLiteral("MGRS: 10T ER 97168 20358"));
    useMap(4267, Rectangle(-122, 46, -121, 45));
    const PointerReadout nad27 = moveTo(-121.76, 45.33);
    ASSERT_TRUE(nad27.located);
    EXPECT_TRUE(nad27.panel4.startsWith(QStringLiteral("MGRS: 10T ER 9")))
        << nad27.panel4.toStdString();
    EXPECT_NE(nad27.panel4, QStringLiteral("MGRS: 10T ER 97168 20358"));
}

TEST_F(PointerTest, EquatorIsSouthernCodeButNorthText) {
    useMap(4008, Rectangle(10, 5, 15, -5));
    const PointerReadout r = moveTo(12.5, 0.0);
    ASSERT_TRUE(r.located);
    EXPECT_EQ(state.UtmCoordSys->typeCode(), 32333);
    EXPECT_TRUE(r.panel1.startsWith(QStringLiteral("Lat: 0.0000 N ")));
}

TEST_F(PointerTest, WithoutACoordinateSystemOnlyPanelThree) {
    state.MapCoordSysName = QStringLiteral("name");
    const PointerReadout r = moveTo(1, 2);
    EXPECT_FALSE(r.located);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.panel3, QStringLiteral("name"));
    EXPECT_EQ(state.UtmCoordSys->typeCode(), 32210); // untouched
}

// Off the globe the last valid zone stays: the readout goes on in it, without a zone number,
// and every later user of UtmCoordSys still finds a system.
TEST_F(PointerTest, OffTheGlobeKeepsTheLastZone) {
    useMap(4008, Rectangle(170, 10, 190, -10));
    ASSERT_TRUE(moveTo(179.5, 5).located);
    EXPECT_EQ(state.UtmCoordSys->typeCode(), 32260);
    const PointerReadout r = moveTo(180.0, 5);
    EXPECT_EQ(state.UtmCoordSys->typeCode(), 32260);
    if (r.located) {
        EXPECT_FALSE(r.panel2.contains(QStringLiteral("Zone")));
    }
}

TEST(FailureLatch, ReportsOnceUntilASuccess) {
    FailureLatch latch;
    EXPECT_TRUE(latch.shouldReport(true));
    EXPECT_FALSE(latch.shouldReport(true));
    EXPECT_FALSE(latch.shouldReport(true));
    EXPECT_FALSE(latch.shouldReport(false));
    EXPECT_TRUE(latch.shouldReport(true));
}

} // namespace
} // namespace fenmap::testing
