// The calculator's state and recomputation without the window: each user change as the
// operation the window calls, from a start position, checked on the state it leaves.
#include "app/calculatormodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace kestrin {
namespace {

constexpr double DegToRad = 0.017453292519943295;
constexpr double RadToDeg = 57.29577951308232;

// 2026-12-14 12:00 UTC and 2031-06-01 12:00 UTC.
constexpr std::time_t InModels = 1797249600;
constexpr std::time_t AfterModels = 1938081600;

// The defaults give 45 N 90 W on 2003.5 at sea level on datum 13; a scenario overrides only the
// leading fields it lists.
struct Start {
    double lonDeg = -90;
    double latDeg = 45;
    float date = 2003.5f;
    double elevationKm = 0;
    int datum = 13;
};

// The window's start: the model as built, then the start position set and activated.
CalculatorModel started(const Start& s) {
    CalculatorModel m;
    // The fields are written directly, bypassing the setters, so Activate() has to follow to
    // compute the grid and magnetic results from them.
    m.Longitude = s.lonDeg * DegToRad;
    m.Latitude = s.latDeg * DegToRad;
    m.Elevation = s.elevationKm;
    m.DecimalDate = s.date;
    m.Datum = s.datum;
    m.Activate();
    return m;
}

// Grid references: "North American 1927", 45 N 90 W lies in zone 16 at easting 263546.993 m,
// northing 4987112.443 m (PROJ +proj=utm +zone=16 +ellps=clrk66).
struct Scenario {
    const char* name;
    Start start;
    // act performs one user change and checks the setter's own answer; check then inspects the
    // state that change left.
    std::function<void(CalculatorModel&)> act;
    std::function<void(const CalculatorModel&)> check;
};

const Scenario Scenarios[] = {
    {"StartPosition",
     {},
     [](CalculatorModel&) {},
     [](const CalculatorModel& m) {
         EXPECT_EQ(m.Zone, 16);
         EXPECT_EQ(m.East, 0);
         // East 0 and North 1 are the quarter of a western, northern position.
         EXPECT_EQ(m.North, 1);
         EXPECT_NEAR(m.Easting, 263546.993, 0.001);
         EXPECT_NEAR(m.Northing, 4987112.443, 0.001);
         EXPECT_EQ(m.Magnet->model_name, "WMM2000");
         // PROJ's meridian convergence, and the grid-magnetic angle from it.
         EXPECT_NEAR(m.Convergence() * RadToDeg, -2.1242, 0.0001);
         EXPECT_DOUBLE_EQ(m.GridMagneticAngle(), m.Declination() - m.Convergence());
     }},
    {"TypedLatitudeMinutes",
     {},
     [](CalculatorModel& m) {
         bool zoneChanged = true;
         // zoneChanged starts true so the next check proves the setter writes false rather than
         // leaving the flag alone.
         EXPECT_TRUE(m.SetLatitude((45 + 30.0 / 60) * DegToRad, zoneChanged));
         EXPECT_FALSE(zoneChanged);
     },
     [](const CalculatorModel& m) {
         EXPECT_DOUBLE_EQ(m.Latitude, (45 + 30.0 / 60) * DegToRad);
         // Half a degree north adds 5042657.540 - 4987112.443 = 55545.097 m of northing in the
         // same zone.
         EXPECT_NEAR(m.Northing, 5042657.540, 0.001); // PROJ, zone 16 on clrk66
     }},
    {"DecimalMetresAreAccepted",
     {},
     [](CalculatorModel& m) {
         // false marks a typed value; 263999.5 lies 452.507 m east of the start and stays in zone
         // 16, so the longitude moves just east of 90 W.
         EXPECT_EQ(m.SetEasting(263999.5, false), CalculatorModel::EastingOutcome::InZone);
     },
     [](const CalculatorModel& m) {
         EXPECT_DOUBLE_EQ(m.Easting, 263999.5);
         EXPECT_EQ(m.Zone, 16);
         EXPECT_GT(m.Longitude * RadToDeg, -90.0);
     }},
    {"EmptyZoneBecomesSouthZoneOne",
     {-147, 45},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetZone(0).steppedOverZero); },
     [](const CalculatorModel& m) {
         // A zone of 0 steps over to -1, and the negative sign goes with North 0. The start at 147
         // W sits on zone 6's central meridian, so easting 500000 and the start's northing are
         // kept and read in south zone 1, giving 177 W and about 45.31 S.
         EXPECT_EQ(m.Zone, -1);
         EXPECT_EQ(m.North, 0);
         // PROJ: +proj=utm +zone=1 +south +ellps=clrk66, inverse of (500000, 4982733.209).
         EXPECT_NEAR(m.Longitude * RadToDeg, -177.0, 1e-9);
         EXPECT_NEAR(m.Latitude * RadToDeg, -45.310863, 1e-6);
     }},
    {"ZoneThirtyThreeOnTheEquator",
     {-87, 0},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetZone(33).quarterChanged); },
     [](const CalculatorModel& m) {
         // Zone 33's meridian is 15 E; the start at 87 W on the equator had easting 500000 and
         // northing 0, which read there give 15 E on the equator, and East turns to 1.
         EXPECT_EQ(m.East, 1);
         EXPECT_EQ(m.North, 1);
         EXPECT_NEAR(m.Longitude * RadToDeg, 15.0, 1e-9);
         EXPECT_NEAR(m.Latitude, 0.0, 1e-12);
     }},
    {"SteppedEastingFollowsIntoNextZone",
     {-84.01, 45}, // 789 m short of the zone's edge
     [](CalculatorModel& m) {
         // One kilometre up, as the window's arrow steps it.
         EXPECT_EQ(m.SetEasting(m.Easting + 1000, true), CalculatorModel::EastingOutcome::NextZone);
     },
     [](const CalculatorModel& m) {
         // The 1000 m step carries the point 211 m past 84 W; with true the model re-reads it in
         // zone 17, where it lies near the western edge.
         EXPECT_EQ(m.Zone, 17);
         EXPECT_EQ(m.Projection->get_zone(), 17);
         EXPECT_GT(m.Longitude * RadToDeg, -84.0);
         EXPECT_NEAR(m.Latitude * RadToDeg, 45.0, 0.01);
         EXPECT_LT(m.Easting, 300000.0); // read again in zone 17, near its western edge
     }},
    {"TypedEastingOutsideZoneKeepsTheZone",
     {-84.01, 45},
     [](CalculatorModel& m) {
         // The same change typed (false) reports LeftZone and leaves the projection in zone 16.
         EXPECT_EQ(m.SetEasting(m.Easting + 1000, false),
                   CalculatorModel::EastingOutcome::LeftZone);
     },
     [](const CalculatorModel& m) { EXPECT_EQ(m.Projection->get_zone(), 16); }},
    {"LongitudeAcrossGreenwich",
     {-179.5, 45},
     [](CalculatorModel& m) {
         bool zoneChanged = false;
         EXPECT_TRUE(m.SetLongitude(-0.5 * DegToRad, zoneChanged));
         // 179.5 W is zone 1; 0.5 W gives 179.5 / 6, whole part 29, plus 1: zone 30.
         EXPECT_TRUE(zoneChanged);
     },
     [](const CalculatorModel& m) { EXPECT_EQ(m.Zone, 30); }},
    {"Date2030KeepsWorldModel",
     {-90, 45, 2029.5f},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetDate(2030.0f)); },
     [](const CalculatorModel& m) {
         // 2030.0 is still accepted; 2030.01 is refused in a later scenario.
         EXPECT_EQ(m.DecimalDate, 2030.0f);
         EXPECT_EQ(m.Magnet->model_name, "WMM2025");
     }},
    {"Date2000FromBelowKeepsReferenceField",
     {-90, 45, 1999.99f},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetDate(2000.0f)); },
     [](const CalculatorModel& m) {
         // Reaching 2000.0 exactly still answers with DGRF95; 2000.5 takes WMM2000.
         EXPECT_EQ(m.Magnet->model_name, "DGRF95");
         EXPECT_EQ(m.DecimalDate, 2000.0f);
     }},
    {"Date2000AndAHalfTakesWorldModel",
     {-90, 45, 1999.99f},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetDate(2000.5f)); },
     [](const CalculatorModel& m) { EXPECT_EQ(m.Magnet->model_name, "WMM2000"); }},
    {"DateBefore1900IsRefused",
     {},
     [](CalculatorModel& m) { EXPECT_FALSE(m.SetDate(1899.0f)); },
     [](const CalculatorModel& m) { EXPECT_EQ(m.DecimalDate, 0.0f); }},
    {"DateAfter2030IsRefused",
     {},
     [](CalculatorModel& m) { EXPECT_FALSE(m.SetDate(2030.01f)); },
     [](const CalculatorModel& m) { EXPECT_EQ(m.DecimalDate, 0.0f); }},
    {"ElevationMinus1KmIsAccepted",
     {},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetElevation(-1.0)); },
     [](const CalculatorModel& m) {
         EXPECT_DOUBLE_EQ(m.Elevation, -1.0);
         // The magnetic model receives the elevation in kilometres as a float; -1 km is the
         // inclusive lower bound, -1.001 is refused.
         EXPECT_FLOAT_EQ(m.Magnet->elevation, -1.0f);
         EXPECT_FALSE(std::isnan(m.Declination()));
     }},
    {"ElevationBelowMinus1KmIsRefused",
     {},
     [](CalculatorModel& m) { EXPECT_FALSE(m.SetElevation(-1.001)); },
     [](const CalculatorModel& m) { EXPECT_EQ(m.Elevation, 0.0); }},
    {"LongitudeBeyond180ClearsGrid",
     {},
     [](CalculatorModel& m) {
         bool zoneChanged = false;
         EXPECT_FALSE(m.SetLongitude(181 * DegToRad, zoneChanged));
     },
     [](const CalculatorModel& m) {
         // A refused longitude clears the grid to zero instead of keeping the old easting and
         // northing.
         EXPECT_EQ(m.Easting, 0.0);
         EXPECT_EQ(m.Northing, 0.0);
     }},
    {"ZoneBeyond60ClearsPosition",
     {},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetZone(61).outOfRange); },
     [](const CalculatorModel& m) {
         // A zone past 60 empties the zone and the position together.
         EXPECT_EQ(m.Zone, 0);
         EXPECT_EQ(m.Longitude, 0.0);
         EXPECT_EQ(m.Latitude, 0.0);
     }},
    {"TypedNorthingFollowsIntoNextZone",
     {-84.01, 45},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetNorthing(5100000)); },
     [](const CalculatorModel& m) {
         EXPECT_EQ(m.Zone, 17);
         // At a higher northing the same easting lies farther in longitude from zone 16's
         // meridian, so the point passes 84 W into zone 17.
         EXPECT_GT(m.Longitude * RadToDeg, -84.0);
         EXPECT_NEAR(m.Latitude * RadToDeg, 46.0, 0.05);
     }},
    {"DatumChangeShiftsPosition",
     {-90, 45},
     [](CalculatorModel& m) { m.SetDatum(22); },
     [](const CalculatorModel& m) {
         EXPECT_EQ(m.Datum, 22);
         EXPECT_EQ(m.Projection->datum_index(), 22);
         // Molodensky, NAD27 -> WGS84 at 45 N 90 W: about -0.365" in longitude,
         // -0.011" in latitude, -38 m in height.
         EXPECT_NEAR((m.Longitude * RadToDeg + 90) * 3600, -0.365, 0.01);
         EXPECT_NEAR((m.Latitude * RadToDeg - 45) * 3600, -0.011, 0.01);
         // Elevation is held in kilometres, so the -38 m height change reads -0.038.
         EXPECT_NEAR(m.Elevation, -0.038, 0.001);
     }},
    {"QuarterChoiceMirrorsPosition",
     {-90, 45},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetQuarter(1)); },
     [](const CalculatorModel& m) {
         // Quarter 1 flips both signs: 90 W 45 N becomes 90 E 45 S, in zone 46 stored as -46
         // because it is south.
         EXPECT_DOUBLE_EQ(m.Longitude, 90 * DegToRad);
         EXPECT_DOUBLE_EQ(m.Latitude, -45 * DegToRad);
         EXPECT_EQ(m.Zone, -46);
         EXPECT_EQ(m.East, 1);
         EXPECT_EQ(m.North, 0);
     }},
    {"SameQuarterRebuildsNothing",
     {-90, 45},
     [](CalculatorModel& m) { EXPECT_FALSE(m.SetQuarter(2)); },
     [](const CalculatorModel& m) { EXPECT_EQ(m.Zone, 16); }},
    {"LatestModelsForPastDates",
     {-90, 45, 1995.0f},
     [](CalculatorModel& m) { EXPECT_TRUE(m.SetModelSet(ModelSet::Latest)); },
     [](const CalculatorModel& m) { EXPECT_EQ(m.Magnet->model_name, "IGRF14-1995"); }},
    {"MapPixelOfTheNorthWestQuarter",
     {},
     [](CalculatorModel& m) {
         // 270 / 3 = 90 degrees east of 180 W gives 90 W; 105 / 3 = 35 degrees below 80 N gives 45
         // N.
         m.PositionAtPixel(true, true, 270, 105); // 3 pixels a degree from 180 W, 80 N
         m.GeographicUpdate();
     },
     [](const CalculatorModel& m) {
         EXPECT_DOUBLE_EQ(m.Longitude, -90 * DegToRad);
         EXPECT_DOUBLE_EQ(m.Latitude, 45 * DegToRad);
         EXPECT_EQ(m.Zone, 16);
     }},
};

// Lets gtest print a scenario by its name in failure messages rather than as raw bytes.
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class Model : public ::testing::TestWithParam<Scenario> {
protected:
    // Each scenario runs on the fixed clock, and TearDown clears it so later tests hold no pointer
    // to this fixture's member.
    void SetUp() override { setProgramClock(&mClock); }
    void TearDown() override { setProgramClock(nullptr); }
    const FixedClock mClock{InModels};
};

TEST_P(Model, Scenario) {
    const Scenario& s = GetParam();
    CalculatorModel m = started(s.start);
    s.act(m);
    s.check(m);
    // Whatever the act did, refused or accepted, the position must stay finite.
    EXPECT_TRUE(std::isfinite(m.Longitude) && std::isfinite(m.Latitude));
}

// Test names come from Scenario::name, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kestrin, Model, ::testing::ValuesIn(Scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// The start date is the program clock's day, whatever the day the tests run; after the last
// model's date no model answers and the results stay undetermined instead of failing.
TEST(ModelClock, StartDateComesFromTheProgramClock) {
    const FixedClock inModels(InModels);
    // The clock is set before construction because the constructor takes its start date from it.
    setProgramClock(&inModels);
    const CalculatorModel now;
    // The decimal date is the year plus the zero-based day of the year over 365, here 347 / 365.
    EXPECT_EQ(now.DecimalDate, float(2026 + 347 / 365.0));
    EXPECT_EQ(now.StartDate(), now.DecimalDate);
    EXPECT_TRUE(now.ModelComputed);
    EXPECT_EQ(now.Magnet->model_name, "WMM2025");
    // Longitude 0 gives 180 / 6 = 30, plus 1: zone 31, whose central meridian is 3 E.
    EXPECT_EQ(now.Zone, 31);
    // Zone 31 at 0, 0, 3 degrees west of its meridian (PROJ, +ellps=clrk66).
    EXPECT_NEAR(now.Easting, 166017.798, 0.001);

    const FixedClock afterModels(AfterModels);
    setProgramClock(&afterModels);
    const CalculatorModel later;
    EXPECT_EQ(later.DecimalDate, float(2031 + 151 / 365.0));
    // Past the last model the constructor still succeeds, leaving ModelComputed false and the
    // results NaN.
    EXPECT_FALSE(later.ModelComputed);
    EXPECT_TRUE(std::isnan(later.Declination()));
    EXPECT_TRUE(std::isnan(later.GridMagneticAngle()));
    // Cleared so later tests do not read a clock that goes out of scope at the end of this test.
    setProgramClock(nullptr);
}

// Declination minus convergence, brought into (-pi, pi].
TEST(GridMagneticAngle, IsDeclinationMinusConvergenceWithinHalfTurns) {
    const double pi = 3.14159265358979323846;
    const struct {
        double declination, convergence, angle;
    } cases[] = {
        {0.1, -0.03, 0.13},        {-0.1, 0.05, -0.15}, {3.0, -0.5, 3.5 - 2 * pi},
        {-3.0, 0.5, 2 * pi - 3.5}, {pi, 0.0, pi},       {-pi, 0.0, pi},
    };
    // 3.0 + 0.5 = 3.5 exceeds pi and wraps down by 2 pi; -pi maps to pi because the interval is
    // open at -pi.
    for (const auto& c : cases)
        EXPECT_NEAR(gridMagneticAngle(c.declination, c.convergence), c.angle, 1e-15)
            << c.declination << " " << c.convergence;
    // A NaN declination, as when no model answers, gives a NaN angle.
    EXPECT_TRUE(std::isnan(gridMagneticAngle(std::nan(""), 0.1)));
}

// WMM2025's error model (WMM2025 technical report, declination uncertainty
// sqrt(0.26^2 + (5417 nT / H)^2) degrees); no figure for other models or in the blackout zones.
TEST(DeclinationUncertainty, FollowsTheWorldModelsErrorModel) {
    // Built with longitude and latitude in radians, elevation in kilometres, the decimal date and
    // datum 22.
    const CalculatorModel wmm(-90 * DegToRad, 45 * DegToRad, 0.0, 2026.95f, 22);
    ASSERT_EQ(wmm.Magnet->model_name, "WMM2025");
    const double h = wmm.Magnet->horizontal;
    EXPECT_DOUBLE_EQ(wmm.DeclinationUncertaintyDeg(),
                     std::sqrt(0.26 * 0.26 + std::pow(5417 / h, 2)));

    const CalculatorModel older(-90 * DegToRad, 45 * DegToRad, 0.0, 2003.5f, 22);
    // At 2003.5 the model is not WMM2025, so there is no figure and the value is NaN.
    EXPECT_TRUE(std::isnan(older.DeclinationUncertaintyDeg()));

    // Near the north magnetic pole of 2025, H below 2000 nT.
    const CalculatorModel pole(139 * DegToRad, 85.8 * DegToRad, 0.0, 2025.5f, 22);
    ASSERT_EQ(pole.Caution(), CompassCaution::Warning);
    // Under the compass warning the uncertainty is NaN even with WMM2025.
    EXPECT_TRUE(std::isnan(pole.DeclinationUncertaintyDeg()));
}

} // namespace
} // namespace kestrin
