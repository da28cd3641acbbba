// The calculator window driven through its real widgets: typing, arrows, list choices.
#include "window_fixture.h"

#include <QDialog>
#include <QMessageBox>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace kestrin::testing {
namespace {

// Each row starts the window at a position, runs what a user does, and checks the texts of the
// fields and labels (exactly, with the padding of their formats) and the state.
// Grid references: "North American 1927", 45 N 90 W lies in zone 16 at easting 263546.993 m,
// northing 4987112.443 m, convergence -2.1242 degrees, grid north west of true north (PROJ
// +proj=utm +zone=16 +ellps=clrk66).
struct Scenario {
    const char* name;
    Start start;
    std::function<void(TMainForm&)> act;
    std::map<std::string, QString> texts;
    std::function<void(const TMainForm&)> check;
    std::vector<const char*> messages = {};
};

void clickUp(UpDown* upDown) {
    QTest::mouseClick(upDown->upButton(), Qt::LeftButton);
}

const char* const Negative = "Negitive values not allowed in this field";
const char* const Decimal = "Decimal values not allowed in this field";

const Scenario Scenarios[] = {
    {"StartPosition",
     {},
     [](TMainForm&) {},
     {{"LonEdit", "  90"},
      {"LonEditMinutes", " 0.000"},
      {"LonDecimal", "90.00000° W"},
      {"LatEdit", "  45"},
      {"LatDecimal", "45.00000° N"},
      {"XEdit", " 263"},
      {"XEditMeters", " 546"},
      {"YEdit", "4987"},
      {"YEditMeters", " 112"},
      {"ZoneEdit", "  16"},
      {"DateEdit", "2003.50"},
      {"ElevEdit", "    0.00"},
      {"ConValue", "2.12° W"},
      {"ContinentSwitch", "North America"},
      {"DatumSwitch", "North American 1927"}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.Zone, 16);
         EXPECT_EQ(f.East, 0);
         EXPECT_EQ(f.North, 1);
         EXPECT_NEAR(f.Easting, 263546.993, 0.001);
         EXPECT_NEAR(f.Northing, 4987112.443, 0.001);
         EXPECT_EQ(f.Magnet->model_name, "WMM2000");
         EXPECT_TRUE(f.UTM_NE->isHidden() && f.UTM_SW->isHidden() && f.UTM_SE->isHidden());
         EXPECT_FALSE(f.UTM_NW->isHidden());
     }},
    {"TypedLatitudeMinutes",
     {},
     [](TMainForm& f) { type(f.LatEditMinutes, "30"); },
     {{"LatEdit", "  45"}, {"LatEditMinutes", "30"}, {"LatDecimal", "45.50000° N"}},
     [](const TMainForm& f) { EXPECT_DOUBLE_EQ(f.Latitude, (45 + 30.0 / 60) * DegToRad); }},
    {"MinusInLatitudeIsRemoved",
     {},
     [](TMainForm& f) {
         f.LatEdit->setFocus();
         f.LatEdit->setCursorPosition(0);
         QTest::keyClick(f.LatEdit, Qt::Key_Minus);
     },
     {{"LatEdit", "  45"}},
     [](const TMainForm& f) { EXPECT_DOUBLE_EQ(f.Latitude, 45 * DegToRad); },
     {Negative}},
    {"PointInEastingKilometresIsRemoved",
     {},
     [](TMainForm& f) { type(f.XEdit, "1."); },
     {{"XEdit", "1"}},
     nullptr,
     {Decimal}},
    {"DecimalMetresAreAccepted",
     {},
     // 45 N 90 W lies on the zone's western edge: the first keystrokes lead west of it.
     [](TMainForm& f) { type(f.XEditMeters, "999.5"); },
     {{"XEditMeters", "999.5"}, {"XEdit", " 263"}, {"ZoneEdit", "  16"}, {"LonEdit", "  89"}},
     [](const TMainForm& f) { EXPECT_DOUBLE_EQ(f.Easting, 263999.5); }},
    {"EmptyZoneBecomesSouthZoneOne",
     {-147, 45},
     [](TMainForm& f) { type(f.ZoneEdit, ""); },
     {{"ZoneEdit", "  -1"},
      {"ContinentSwitch", "South America"},
      {"XEdit", " 500"},
      {"XEditMeters", "   0"},
      {"YEdit", "4982"},
      {"YEditMeters", " 733"},
      {"LonEdit", " 177"}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.Zone, -1);
         EXPECT_EQ(f.North, 0);
         EXPECT_FALSE(f.UTM_SW->isHidden());
         // PROJ: +proj=utm +zone=1 +south +ellps=clrk66, inverse of (500000, 4982733.209).
         EXPECT_NEAR(f.Longitude * RadToDeg, -177.0, 1e-9);
         EXPECT_NEAR(f.Latitude * RadToDeg, -45.310863, 1e-6);
     }},
    {"ZoneThirtyThreeOnTheEquator",
     {-87, 0},
     [](TMainForm& f) { type(f.ZoneEdit, "33"); },
     {{"ZoneEdit", "33"},
      {"ContinentSwitch", "Europa/Asia"},
      {"LonDecimal", "15.00000° E"},
      {"LatEdit", "   0"},
      {"XEdit", " 500"},
      {"YEdit", "   0"}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.East, 1);
         EXPECT_EQ(f.North, 1);
         EXPECT_NEAR(f.Longitude * RadToDeg, 15.0, 1e-9);
         EXPECT_NEAR(f.Latitude, 0.0, 1e-12);
         EXPECT_FALSE(f.UTM_NE->isHidden());
     }},
    {"SteppedEastingFollowsIntoNextZone",
     {-84.01, 45}, // easting 735664.829 m, 789 m short of the zone's edge
     [](TMainForm& f) { clickUp(f.XUpDown); },
     {{"ZoneEdit", "  17"}, {"LonEdit", "  83"}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.Zone, 17);
         EXPECT_GT(f.Longitude * RadToDeg, -84.0);
         EXPECT_NEAR(f.Latitude * RadToDeg, 45.0, 0.01);
         EXPECT_FALSE(f.EastingStepped);
     }},
    {"TypedEastingOutsideZoneClearsPosition",
     {-84.01, 45},
     [](TMainForm& f) { type(f.XEdit, "736"); },
     {{"ZoneEdit", ""}, {"LonEdit", ""}, {"LatEdit", ""}, {"XEdit", "736"}},
     [](const TMainForm& f) { EXPECT_EQ(f.Projection->get_zone(), 16); }},
    {"LongitudeWrapsFrom179To0",
     {-179.5, 45},
     [](TMainForm& f) { clickUp(f.LonUpDown); },
     {{"LonEdit", "0"}, {"LonEditMinutes", "30.000"}, {"LonDecimal", "0.50000° W"}},
     [](const TMainForm& f) {
         EXPECT_DOUBLE_EQ(f.Longitude, -0.5 * DegToRad);
         EXPECT_EQ(f.Zone, 30);
     }},
    {"DateStopsAt2030",
     {-90, 45, 2030.0f},
     [](TMainForm& f) { clickUp(f.DateUpDown); },
     {{"DateEdit", "2030"}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.DecimalDate, 2030.0f);
         EXPECT_EQ(f.Magnet->model_name, "WMM2025");
     }},
    {"Date2000FromBelowKeepsReferenceField",
     {-90, 45, 1999.99f},
     [](TMainForm& f) { type(f.DateEdit, "2000.00"); },
     {{"DateEdit", "2000.00"}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.Magnet->model_name, "DGRF95");
         EXPECT_EQ(f.DecimalDate, 2000.0f);
     }},
    {"Date2000AndAHalfTakesWorldModel",
     {-90, 45, 1999.99f},
     [](TMainForm& f) { type(f.DateEdit, "2000.5"); },
     {},
     [](const TMainForm& f) { EXPECT_EQ(f.Magnet->model_name, "WMM2000"); }},
    {"DateBefore1900EmptiesResults",
     {},
     [](TMainForm& f) { type(f.DateEdit, "1899"); },
     {{"DecValue", ""}, {"ConValue", ""}},
     [](const TMainForm& f) { EXPECT_EQ(f.DecimalDate, 0.0f); }},
    {"ElevationMinus1000MetresIsAccepted",
     {},
     [](TMainForm& f) { type(f.ElevEdit, "-1000"); },
     {{"ConValue", "2.12° W"}},
     [](const TMainForm& f) {
         EXPECT_DOUBLE_EQ(f.Elevation, -1.0);
         EXPECT_FALSE(f.DecValue->text().isEmpty());
     }},
    {"ElevationMinus1001MetresEmptiesResults",
     {},
     [](TMainForm& f) { type(f.ElevEdit, "-1001"); },
     {{"DecValue", ""}, {"ConValue", ""}},
     [](const TMainForm& f) { EXPECT_EQ(f.Elevation, 0.0); }},
    {"ElevationBeyondClampCountsAsZero",
     {},
     [](TMainForm& f) { type(f.ElevEdit, "100001"); },
     {{"ConValue", "2.12° W"}},
     [](const TMainForm& f) { EXPECT_EQ(f.Elevation, 0.0); }},
    {"LongitudeBeyond180ClearsGrid",
     {},
     [](TMainForm& f) { type(f.LonEdit, "181"); },
     {{"XEdit", ""}, {"YEdit", ""}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.Easting, 0.0);
         EXPECT_EQ(f.Northing, 0.0);
     }},
    {"ZoneBeyond60ClearsPosition",
     {},
     [](TMainForm& f) { type(f.ZoneEdit, "61"); },
     {{"ZoneEdit", ""}, {"LonEdit", ""}, {"LatEdit", ""}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.Zone, 0);
         EXPECT_EQ(f.Longitude, 0.0);
     }},
    {"NegativeElevationStepsDown",
     {-90, 45, 2003.5f, -0.5},
     [](TMainForm& f) { QTest::keyClick(f.ElevEdit, Qt::Key_Down); },
     {{"ElevEdit", "-501"}},
     [](const TMainForm& f) { EXPECT_DOUBLE_EQ(f.Elevation, -0.501); }},
    {"TypedNorthingFollowsIntoNextZone",
     {-84.01, 45}, // at a constant easting the zone's edge draws nearer going north
     [](TMainForm& f) { type(f.YEdit, "5100"); },
     {{"ZoneEdit", "  17"}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.Zone, 17);
         EXPECT_GT(f.Longitude * RadToDeg, -84.0);
         EXPECT_NEAR(f.Latitude * RadToDeg, 46.0, 0.05);
     }},
    {"DatumChangeShiftsPosition",
     {-90, 45},
     [](TMainForm& f) { choose(f.DatumSwitch, 22); },
     {{"DatumSwitch", "WGS 1984"}},
     [](const TMainForm& f) {
         EXPECT_EQ(f.Datum, 22);
         // Molodensky, NAD27 -> WGS84 at 45 N 90 W: about -0.365" in longitude,
         // -0.011" in latitude, -38 m in height.
         EXPECT_NEAR((f.Longitude * RadToDeg + 90) * 3600, -0.365, 0.01);
         EXPECT_NEAR((f.Latitude * RadToDeg - 45) * 3600, -0.011, 0.01);
         EXPECT_NEAR(f.Elevation, -0.038, 0.001);
     }},
    {"QuarterChoiceMirrorsPosition",
     {-90, 45},
     [](TMainForm& f) { choose(f.ContinentSwitch, 1); },
     {{"ContinentSwitch", "Africa/Australia"}, {"ZoneEdit", " -46"}, {"LonEdit", "  90"}},
     [](const TMainForm& f) {
         EXPECT_DOUBLE_EQ(f.Longitude, 90 * DegToRad);
         EXPECT_DOUBLE_EQ(f.Latitude, -45 * DegToRad);
         EXPECT_FALSE(f.UTM_SE->isHidden());
     }},
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class Window : public WindowTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(Window, Scenario) {
    const Scenario& s = GetParam();
    open(s.start);
    sink.messages.clear();
    s.act(*form);
    for (const auto& [name, expected] : s.texts)
        EXPECT_EQ(text(name.c_str()), expected) << name;
    if (s.check)
        s.check(*form);
    ASSERT_EQ(sink.messages.size(), s.messages.size());
    for (std::size_t i = 0; i < s.messages.size(); ++i) {
        EXPECT_EQ(sink.messages[i].first, "Zizerezevi Vezizide Vadaduzor");
        EXPECT_EQ(sink.messages[i].second, s.messages[i]);
    }
    EXPECT_TRUE(form->NoSkipFlagSet());
    EXPECT_TRUE(std::isfinite(form->Longitude) && std::isfinite(form->Latitude));
}

INSTANTIATE_TEST_SUITE_P(Kestrin, Window, ::testing::ValuesIn(Scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

using WindowState = WindowTest;

// A program write of the text a field already shows still raises its change: the suppress
// flag set before it is consumed and the next keystroke is handled.
TEST_F(WindowState, UnchangedWriteConsumesSuppressFlag) {
    open();
    int changes = 0;
    QObject::connect(form->ZoneEdit, &EditField::change, [&] { ++changes; });
    form->SkipZone = true;
    form->ShowValue(form->ZoneEdit); // "  16" again
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(form->SkipZone);
    type(form->ZoneEdit, "17");
    EXPECT_EQ(form->Zone, 17);
}

// Choosing the quarter the position already lies in rebuilds nothing, and must not leave the
// zone's suppress flag set to swallow the next zone entry.
TEST_F(WindowState, SameQuarterChoiceLeavesNoFlag) {
    open();
    choose(form->ContinentSwitch, 2); // "North America" again
    EXPECT_TRUE(form->NoSkipFlagSet());
    type(form->ZoneEdit, "15");
    EXPECT_EQ(form->Zone, 15);
}

// Every handler, run from the state between user actions, ends with every suppress flag clear
// (a flag left set would swallow the user's next entry in that group).
TEST_F(WindowState, EveryHandlerLeavesNoFlag) {
    const struct {
        const char* name;
        std::function<void(TMainForm&)> run;
    } handlers[] = {
        {"LonEditChange", [](TMainForm& f) { f.LonEditChange(f.LonEdit); }},
        {"LonEditChange minutes", [](TMainForm& f) { f.LonEditChange(f.LonEditMinutes); }},
        {"LatEditChange", [](TMainForm& f) { f.LatEditChange(f.LatEdit); }},
        {"LatEditChange minutes", [](TMainForm& f) { f.LatEditChange(f.LatEditMinutes); }},
        {"XEditChange", [](TMainForm& f) { f.XEditChange(f.XEdit); }},
        {"XEditChange metres", [](TMainForm& f) { f.XEditChange(f.XEditMeters); }},
        {"YEditChange", [](TMainForm& f) { f.YEditChange(f.YEdit); }},
        {"YEditChange metres", [](TMainForm& f) { f.YEditChange(f.YEditMeters); }},
        {"ZoneEditChange", [](TMainForm& f) { f.ZoneEditChange(); }},
        {"DateEditChange", [](TMainForm& f) { f.DateEditChange(); }},
        {"ElevEditChange", [](TMainForm& f) { f.ElevEditChange(); }},
        {"DatumSwitchChange", [](TMainForm& f) { f.DatumSwitchChange(); }},
        {"ContinentSwitchChange", [](TMainForm& f) { f.ContinentSwitchChange(); }},
        {"ContinentSwitchChange at longitude 0",
         [](TMainForm& f) {
             f.Longitude = 0;
             f.ContinentSwitchChange();
         }},
        {"FormActivate", [](TMainForm& f) { f.FormActivate(); }},
        {"map press, drag, release",
         [](TMainForm& f) {
             f.UTM_MapMouseDown(f.UTM_NW, 100, 100);
             f.UTM_MapMouseMove(f.UTM_NW, 120, 90);
             f.UTM_MapMouseUp(f.UTM_NW, 130, 80);
         }},
    };
    open();
    for (const auto& h : handlers) {
        h.run(*form);
        EXPECT_TRUE(form->NoSkipFlagSet()) << h.name;
    }
    for (UpDown* u : form->findChildren<UpDown*>()) {
        for (int delta : {1, -1}) {
            u->step(delta);
            EXPECT_TRUE(form->NoSkipFlagSet()) << u->objectName().toStdString();
        }
    }
    EXPECT_FALSE(form->EastingStepped);
}

// Reactivation after another form of the program (the About box) takes the start position
// again; after a message box (an edit's complaint) the typed position stays.
TEST_F(WindowState, ReactivationAfterAnotherFormTakesStartPosition) {
    open(); // start at 90 W
    type(form->LonEdit, "100");
    ASSERT_DOUBLE_EQ(form->Longitude, -100 * DegToRad);
    // Shows another window, makes it active, closes it and activates the calculator again;
    // true when the calculator took its start position.
    bool activated = true;
    const auto reactivate = [this, &activated](QWidget& other) {
        other.show();
        other.activateWindow();
        activated = QTest::qWaitForWindowActive(&other, 1000);
        other.close();
        form->activateWindow();
        return QTest::qWaitFor([this] { return form->Longitude == -90 * DegToRad; }, 1000);
    };
    QMessageBox box(QMessageBox::NoIcon, "Zizerezevi Vezizide Vadaduzor", "x", QMessageBox::Ok,
                    form.get());
    EXPECT_FALSE(reactivate(box));
    EXPECT_DOUBLE_EQ(form->Longitude, -100 * DegToRad);
    QDialog about(form.get());
    const bool tookStart = reactivate(about);
    if (!activated)
        GTEST_SKIP() << "the platform moves no activation between windows";
    EXPECT_TRUE(tookStart);
    EXPECT_EQ(form->LonEdit->text(), "  90");
    EXPECT_TRUE(form->NoSkipFlagSet());
}

// Every control carries its name, its caption and its hint; the up-downs their ranges.
TEST_F(WindowState, ControlsCarryNamesHintsAndRanges) {
    open();
    const std::pair<const char*, const char*> hints[] = {
        {"LonEdit", "Type longitude degrees"},        {"LonEditMinutes", "Type longitude minutes"},
        {"ContinentSwitch", "Select world quarters"}, {"XEdit", "Type UTM km easting"},
        {"XEditMeters", "Type UTM m easting"},        {"YEdit", "Type UTM km northing"},
        {"YEditMeters", "Type UTM m northing"},       {"ZoneEdit", "Type UTM zone"},
        {"DatumSwitch", "Select map's datum"},        {"DateEdit", "Type decimal date"},
        {"UTM_NW", "Click or drag mouse on map"}};
    for (const auto& [name, hint] : hints) {
        auto* w = form->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->toolTip(), hint) << name;
    }
    const char* captions[] = {
        "Longitude (Deg|Min)", "Latitude (Deg|Min)", "Continents", "UTM Easting (km|m)",
        "UTM Northing (km|m)", "UTM Zone",           "Datum",      "Date (decimal)",
        "Declination",         "UTM Grid",           "Bearing"};
    QStringList shown;
    for (QLabel* l : form->findChildren<QLabel*>())
        shown << l->text();
    for (const char* c : captions)
        EXPECT_TRUE(shown.contains(c)) << c;
    const struct {
        UpDown* upDown;
        int lo, hi;
        bool wrap;
    } ranges[] = {{form->LonUpDown, 0, 179, true},       {form->LonUpDownMinutes, 0, 59, true},
                  {form->LatUpDown, 0, 89, true},        {form->LatUpDownMinutes, 0, 59, true},
                  {form->XUpDown, 100, 800, false},      {form->XUpDownMeters, 0, 999, true},
                  {form->YUpDown, 0, 10000, false},      {form->YUpDownMeters, 0, 999, true},
                  {form->ZoneUpDown, -60, 60, false},    {form->DateUpDown, 1900, 2030, false},
                  {form->ElevUpDown, -1000, 5000, false}};
    for (const auto& r : ranges) {
        EXPECT_EQ(r.upDown->minimum(), r.lo) << r.upDown->objectName().toStdString();
        EXPECT_EQ(r.upDown->maximum(), r.hi) << r.upDown->objectName().toStdString();
        EXPECT_EQ(r.upDown->wraps(), r.wrap) << r.upDown->objectName().toStdString();
    }
    ASSERT_EQ(form->DatumSwitch->count(), 23);
    EXPECT_EQ(form->DatumSwitch->itemText(0), "Adindan");
    EXPECT_EQ(form->DatumSwitch->itemText(22), "WGS 1984");
    const char* quarters[] = {"South America", "Africa/Australia", "North America", "Europa/Asia"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->ContinentSwitch->itemText(i), quarters[i]);
}

// A window that is shown but never activated (no window manager) still takes its start
// position once its event loop runs; a later activation does not take it again.
TEST(WindowShownWithoutActivation, TakesStartPositionOnce) {
    TMainForm form;
    int taken = 0;
    form.StartPositionSource = [&taken](TMainForm& f) {
        ++taken;
        f.Longitude = -122 * DegToRad;
        f.Latitude = 37 * DegToRad;
        f.DecimalDate = 2003.5f;
    };
    form.setAttribute(Qt::WA_DontShowOnScreen); // never activated, as without a window manager
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&taken] { return taken > 0; }, 1000));
    EXPECT_EQ(form.LonEdit->text(), " 122");
    EXPECT_EQ(form.Zone, 10);
    EXPECT_TRUE(form.NoSkipFlagSet());
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(taken, 1);
}

// The window at construction, before any activation: flags consumed, marker suspended.
TEST(WindowConstruction, StartsAtOriginWithFlagsConsumed) {
    const FixedClock clock(1797249600); // 2026-12-14 12:00 UTC
    setProgramClock(&clock);
    TMainForm form;
    setProgramClock(nullptr);
    EXPECT_TRUE(form.NoSkipFlagSet());
    EXPECT_TRUE(form.MarkerSuspended);
    EXPECT_FALSE(form.MarkerShown);
    EXPECT_EQ(form.Zone, 31);
    EXPECT_EQ(form.ZoneEdit->text(), "  31");
    EXPECT_EQ(form.XEdit->text(), " 166"); // zone 31 at 0, 0: 3 degrees west of its meridian
    // The model for the clock's day (dates after 2025.0 belong to WMM2025), computed at once.
    EXPECT_EQ(form.DecimalDate, decimalDateOf(clock.now()));
    EXPECT_EQ(form.Magnet->model_name, "WMM2025");
    EXPECT_TRUE(form.ModelComputed);
}

} // namespace
} // namespace kestrin::testing
