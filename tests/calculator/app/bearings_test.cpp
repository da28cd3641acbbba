// The window's results against an independent synthesis (GeographicLib on the published
// coefficient files), the grid-magnetic angle and the annual change beside the declination, the
// compass cautions, a datum change that leaves the results alone, the model setting, and the
// bearing diagram of true, grid and magnetic north.
#include "../fieldmodel/published_sets.h"
#include "window_fixture.h"

#include <QLabel>

#include <cmath>
#include <memory>

namespace kestrin::testing {
namespace {

using test::Earth;
using test::GaussTable;
using test::PublishedSets;
using test::ReferenceField;

const PublishedSets& publishedSets() {
    static const PublishedSets sets = test::readPublishedSets(test::geomagFolder());
    return sets;
}

GaussTable interpolate(const GaussTable& a, const GaussTable& b, double f) {
    GaussTable t = a.degree >= b.degree ? a : b;
    for (int n = 1; n <= 13; ++n)
        for (int m = 0; m <= n; ++m) {
            t.g[n][m] = a.g[n][m] + f * (b.g[n][m] - a.g[n][m]);
            t.h[n][m] = a.h[n][m] + f * (b.h[n][m] - a.h[n][m]);
        }
    return t;
}

GaussTable extrapolate(const GaussTable& main, const GaussTable& rate, double years) {
    GaussTable t = main;
    for (int n = 1; n <= 13; ++n)
        for (int m = 0; m <= n; ++m) {
            t.g[n][m] += years * rate.g[n][m];
            t.h[n][m] += years * rate.h[n][m];
        }
    return t;
}

// Declination in degrees of the published model that answers `date` typed from scratch in the
// designed setting, synthesised in double by GeographicLib.
double referenceDeclinationDeg(double lonDeg, double latDeg, double heightKm, float date) {
    const PublishedSets& s = publishedSets();
    // The model sees the float inputs; so does the reference.
    const double lat = static_cast<float>(latDeg * DegToRad) * RadToDeg;
    const double lon = static_cast<float>(lonDeg * DegToRad) * RadToDeg;
    const double h = static_cast<float>(heightKm);
    if (date < 2000.0f) {
        const int slot = static_cast<int>((date - 1900.0f) / 5.0f);
        const GaussTable t =
            interpolate(test::toTable(s.igrf[slot], 10), test::toTable(s.igrf[slot + 1], 10),
                        (date - (1900.0 + 5 * slot)) / 5.0);
        return ReferenceField(t).at(lat, lon, h).declinationDeg();
    }
    if (date <= 2005.0f) {
        GaussTable rate = test::toTable(s.wmmSecular, 8);
        const GaussTable t = extrapolate(test::toTable(s.wmmMain, 12), rate, date - 2000.0);
        return ReferenceField(t).at(lat, lon, h).declinationDeg();
    }
    if (date < 2025.0f) {
        const int slot = static_cast<int>((date - 1900.0f) / 5.0f);
        const GaussTable t =
            interpolate(test::toTable(s.igrf14[slot], 13), test::toTable(s.igrf14[slot + 1], 13),
                        (date - (1900.0 + 5 * slot)) / 5.0);
        return ReferenceField(t, Earth::Wgs84).at(lat, lon, h).declinationDeg();
    }
    const GaussTable t = extrapolate(test::toTable(s.wmm2025Main, 12),
                                     test::toTable(s.wmm2025Secular, 12), date - 2025.0);
    return ReferenceField(t, Earth::Wgs84).at(lat, lon, h).declinationDeg();
}

struct KnownPosition {
    const char* name;
    double lonDeg, latDeg, elevationKm;
    const char* dateText; // typed into DateEdit
    float date;
    const char* model;
};

class DeclinationShown : public WindowTest, public ::testing::WithParamInterface<KnownPosition> {};

// The date is typed into the window started on another date: the model is replaced on the way.
// DecValue ("2.71° W") then matches the reference within its rounding and the single-precision
// synthesis (0.005 + 0.001 degree), and the grid-magnetic angle is the declination minus the
// convergence, with its sense.
TEST_P(DeclinationShown, MatchesTheReferenceSynthesis) {
    const KnownPosition& p = GetParam();
    open({p.lonDeg, p.latDeg, 2003.5f, p.elevationKm, 22});
    type(form->DateEdit, p.dateText);
    ASSERT_EQ(form->DecimalDate, p.date);
    EXPECT_EQ(form->Magnet->model_name, p.model);
    bool ok = false;
    const double shown = signedDegrees(form->DecValue->text(), &ok);
    ASSERT_TRUE(ok) << form->DecValue->text().toStdString();
    const double reference = referenceDeclinationDeg(p.lonDeg, p.latDeg, p.elevationKm, p.date);
    EXPECT_NEAR(shown, reference, 0.006);

    const double convergenceDeg =
        form->Projection->convergence(form->Longitude, form->Latitude) * RadToDeg;
    const double gma = reference - convergenceDeg;
    const QString expected = QString::asprintf("Magnetic to grid: %s %.2f°",
                                               gma < 0 ? "subtract" : "add", std::fabs(gma));
    const QString actual = form->GridMagValue->text();
    // The last digit may differ by one where the reference sits on a rounding edge.
    EXPECT_EQ(actual.left(actual.size() - 3), expected.left(expected.size() - 3))
        << actual.toStdString() << " / " << expected.toStdString();
    EXPECT_TRUE(form->DecChangeValue->text().startsWith("Annual change: "));
    EXPECT_TRUE(form->DecChangeValue->text().endsWith(" per year"));
    bool changeOk = false;
    const double change = signedDegrees(form->DecChangeValue->text().mid(15).chopped(9), &changeOk);
    EXPECT_TRUE(changeOk) << form->DecChangeValue->text().toStdString();
    EXPECT_NEAR(change, form->Magnet->declination_change() * RadToDeg, 0.0005);
}

INSTANTIATE_TEST_SUITE_P(
    KnownPositions, DeclinationShown,
    ::testing::Values(
        KnownPosition{"Wisconsin2003", -90, 45, 0.0, "2003.5", 2003.5f, "WMM2000"},
        KnownPosition{"Sydney1987", 151.2, -33.87, 0.05, "1987.3", 1987.3f, "DGRF85"},
        KnownPosition{"SanFrancisco2012", -122.42, 37.77, 0.0, "2012.5", 2012.5f, "IGRF14-2010"},
        KnownPosition{"Frankfurt2020", 8.68, 50.11, 0.1, "2020", 2020.0f, "IGRF14-2020"},
        KnownPosition{"Patagonia2027", -70, -50, 1.5, "2027.3", 2027.3f, "WMM2025"},
        KnownPosition{"Tromso2030", 18.96, 69.65, 0.0, "2030", 2030.0f, "WMM2025"}),
    [](const ::testing::TestParamInfo<KnownPosition>& info) { return info.param.name; });

class Bearings : public WindowTest {};

// Past 2030.0 no model answers: every result is emptied.
TEST_F(Bearings, DatePast2030EmptiesEveryResult) {
    open({-90, 45, 2027.0f});
    EXPECT_FALSE(form->GridMagValue->text().isEmpty());
    type(form->DateEdit, "2030.01");
    for (const char* name : {"DecValue", "ConValue", "GridMagValue", "DecChangeValue"})
        EXPECT_EQ(text(name), "") << name;
    EXPECT_EQ(form->DecimalDate, 0.0f);
}

// West of the zone's central meridian in the north the convergence is negative, so the
// grid-magnetic angle is larger than the declination there: 45 N 90 W in zone 16 on 2003.5.
TEST_F(Bearings, GridMagneticAngleWestOfTheCentralMeridian) {
    open({-90, 45, 2003.5f});
    EXPECT_EQ(text("ConValue"), "2.12° W");
    EXPECT_EQ(text("LonDecimal"), "90.00000° W");
    EXPECT_EQ(text("LatDecimal"), "45.00000° N");
    const double decl = signedDegrees(text("DecValue"));
    const double gma = form->GridMagneticAngle() * RadToDeg;
    EXPECT_NEAR(gma, decl + 2.1242, 0.006);
    EXPECT_EQ(text("GridMagValue"),
              QString::asprintf("Magnetic to grid: %s %.2f°", gma < 0 ? "subtract" : "add",
                                std::fabs(gma)));
}

// The north magnetic pole of 2025 (about 85.8 N, 139 E): the blackout warning; at 45 N none.
TEST_F(Bearings, CompassWarningNearTheMagneticPole) {
    open({139.0, 85.8, 2025.5f});
    EXPECT_TRUE(text("CautionValue").startsWith("Warning: ")) << text("CautionValue").toStdString();
    type(form->LatEdit, "45");
    EXPECT_EQ(text("CautionValue"), "");
}

// WMM2025's published uncertainty beside the declination; near the magnetic pole the warning
// stands in its place, and for the older models there is none.
TEST_F(Bearings, DeclinationUncertaintyOfTheWorldModel) {
    open({-90, 45, 2026.95f});
    ASSERT_EQ(form->Magnet->model_name, "WMM2025");
    const double h = form->Magnet->horizontal;
    EXPECT_EQ(text("DecUncValue"),
              QString::asprintf("Declination: ± %.2f°", std::hypot(0.26, 5417.0 / h)));
    type(form->DateEdit, "2003.5");
    EXPECT_EQ(text("DecUncValue"), "");
    open({139.0, 85.8, 2025.5f});
    EXPECT_EQ(text("DecUncValue"), "Declination: compass unusable here");
}

// The MGRS reference follows the position; on another datum than WGS 1984 it is the position
// moved to WGS 84, and says so.
TEST_F(Bearings, MgrsReferenceOnWgs84) {
    // 90 W on North American 1927 lies 0.4" west of 90 W on WGS 84, in zone 15; 89.5 W stays
    // in zone 16.
    open({-89.5, 45, 2003.5f});
    const QString onNad27 = text("MgrsValue");
    EXPECT_EQ(onNad27, "MGRS (WGS 84): " + QString::fromStdString(form->Model.MgrsReference()));
    EXPECT_TRUE(onNad27.startsWith("MGRS (WGS 84): 16T ")) << onNad27.toStdString();
    choose(form->DatumSwitch, 22);
    // The same place, now held on WGS 84: the same reference under the plain label.
    EXPECT_EQ(text("MgrsValue"), "MGRS: " + onNad27.mid(15));
    type(form->LatEdit, "46");
    EXPECT_EQ(text("MgrsValue"),
              "MGRS: " + QString::fromStdString(mgrsReference(form->Longitude, form->Latitude)));
    type(form->LonEdit, "181");
    EXPECT_EQ(text("MgrsValue"), "");
}

// A datum change moves the position onto the other datum and leaves the declination, the
// convergence, the grid-magnetic angle and the elevation as they were.
TEST_F(Bearings, DatumChangeLeavesTheResults) {
    open({-90, 45, 2012.5f, 0.25, 13});
    const QString lonMinutes = text("LonEditMinutes");
    const QString before[] = {text("DecValue"), text("ConValue"), text("GridMagValue"),
                              text("ElevEdit")};
    ASSERT_FALSE(before[0].isEmpty());
    choose(form->DatumSwitch, 22);
    ASSERT_EQ(form->Datum, 22);
    EXPECT_NE(text("LonEditMinutes"), lonMinutes); // the position moved onto WGS 1984
    const QString after[] = {text("DecValue"), text("ConValue"), text("GridMagValue"),
                             text("ElevEdit")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
}

// "Latest models for past dates": IGRF-14 answers for 2003.5, and the designed WMM2000 again
// when the setting is cleared; the declination follows.
TEST_F(Bearings, ModelSettingReplacesTheModel) {
    open({-90, 45, 2003.5f});
    EXPECT_EQ(form->Magnet->model_name, "WMM2000");
    const float designed = form->Magnet->declination;
    form->SetModelSet(ModelSet::Latest);
    EXPECT_EQ(form->Magnet->model_name, "IGRF14-2000");
    EXPECT_NE(form->Magnet->declination, designed);
    EXPECT_TRUE(form->ModelComputed);
    type(form->DateEdit, "1950.5");
    EXPECT_EQ(form->Magnet->model_name, "IGRF14-1950");
    form->SetModelSet(ModelSet::Designed);
    EXPECT_EQ(form->Magnet->model_name, "DGRF50");
}

// The bearing diagram: true north straight up in black, grid north in blue turned by the
// convergence, magnetic north in red on top. On the central meridian grid north is true north.
TEST_F(Bearings, DiagramShowsTheThreeNorths) {
    open({-87, 45, 2012.5f}); // zone 16's central meridian: convergence 0
    const QImage& img = form->Compass->image();
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(img.pixel(35, 11), blue); // grid north beyond the end of true north
    EXPECT_EQ(img.pixel(35, 35), qRgb(255, 0, 0));
    // 45 N 84 W (3 degrees east of the meridian): grid north leans east by 2.12 degrees, the
    // needle by the declination (about -4.5 degrees) west.
    type(form->LonEdit, "84");
    const QImage& moved = form->Compass->image();
    int blueEast = 0;
    int redWest = 0;
    for (int y = 9; y < 20; ++y)
        for (int x = 0; x < 70; ++x) {
            blueEast += moved.pixel(x, y) == blue && x >= 35;
            redWest += moved.pixel(x, y) == qRgb(255, 0, 0) && x < 35;
        }
    EXPECT_GT(blueEast, 3);
    EXPECT_GT(redWest, 3);
}

} // namespace
} // namespace kestrin::testing
