// The record dialogs' checks as tables: for each check, the first input that fails it (all
// earlier boxes valid), its exact message and icon, and that the dialog stays open
// (no confirmation flag set). Then what a confirmed dialog hands to the tools.
#include "dialogs/recordmodel.h"

#include "dialogs/numbertext.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace fenmap {
namespace {

// Fills every box with a valid value; each dialog's names are the form's widget names.
void fillValid(RecordModel& m) {
    // Boxes whose names mark them as text get "text", and all others get "1", which passes every
    // numeric check. Read-only boxes are left as they are.
    for (const FieldSpec& f : m.layout())
        if (!f.readOnly)
            m.setText(f.name, f.name.contains("Name") || f.name.startsWith("txtBaselineDesc") ||
                                      f.name.contains("Direction") ||
                                      f.name.contains("Condition") || f.name == "txtComments"
                                  ? QStringLiteral("text")
                                  : QStringLiteral("1"));
}

// One failing input: the dialog, the box, what is typed, and the exact message and icon that ok()
// must return.
struct CheckCase {
    const char* dialog;
    const char* field;
    const char* input;
    const char* message;
    MessageIcon icon;
};

// Any name other than the first three gives a DTAreaModel.
std::unique_ptr<RecordModel> make(const std::string& dialog) {
    if (dialog == "TrailData")
        return std::make_unique<TrailDataModel>();
    if (dialog == "DTData")
        return std::make_unique<DTDataModel>();
    if (dialog == "AreaData")
        return std::make_unique<AreaDataModel>();
    return std::make_unique<DTAreaModel>();
}

// Returns the flag each dialog sets on confirmation. The final reference dynamic_cast throws
// std::bad_cast for any other model type.
bool confirmed(const RecordModel& m) {
    if (auto* t = dynamic_cast<const TrailDataModel*>(&m))
        return t->ForwardProcess;
    if (auto* d = dynamic_cast<const DTDataModel*>(&m))
        return d->UpdateTrail;
    if (auto* a = dynamic_cast<const AreaDataModel*>(&m))
        return a->ProcessContinue;
    return dynamic_cast<const DTAreaModel&>(m).UpdateArea;
}

class RecordCheckTest : public ::testing::TestWithParam<CheckCase> {};

// With every other box valid, the failure can only come from the one box changed, so the field,
// message and icon must all be that box's.
TEST_P(RecordCheckTest, FirstFailingCheckShowsItsMessageAndKeepsTheDialogOpen) {
    const CheckCase& c = GetParam();
    auto m = make(c.dialog);
    fillValid(*m);
    // Stops a misspelt field name in the table from passing silently.
    ASSERT_TRUE(m->hasField(c.field)) << c.field;
    m->setText(c.field, QString::fromUtf8(c.input));
    // ok() returns nullopt on success and a CheckFailure otherwise.
    const auto failure = m->ok();
    ASSERT_TRUE(failure.has_value())
        << c.dialog << " accepted " << c.field << " = '" << c.input << "'";
    EXPECT_EQ(failure->message.toStdString(), c.message);
    EXPECT_EQ(failure->field.toStdString(), c.field);
    EXPECT_EQ(failure->icon, c.icon);
    EXPECT_FALSE(confirmed(*m));
}

// AreaData reports with no icon; the other three dialogs use the information icon.
constexpr MessageIcon kInfo = MessageIcon::Information;
constexpr MessageIcon kPlain = MessageIcon::None;

// Messages as the dialogs have always given them (spelling included); the rows marked
// "new" are checks added where a typed text reached a numeric column unchecked.
INSTANTIATE_TEST_SUITE_P(
    TrailData, RecordCheckTest,
    ::testing::Values(
        CheckCase{"TrailData", "txtTrailName", "  ", "The Trail Name must be filled in.", kInfo},
        CheckCase{"TrailData", "txtDirection", "", "The Direction must be filled in.", kInfo},
        CheckCase{"TrailData", "txtCondition", " ", "The Condition field must be filled in", kInfo},
        CheckCase{"TrailData", "txtStartElevation", "high",
                  "The Start Elevation must be filled in.", kInfo},
        CheckCase{"TrailData", "txtEndElevation", "", "The End Elevation  must be filled in.",
                  kInfo},
        CheckCase{"TrailData", "txtAscentElevation", "1..2",
                  "The Ascent Elevation must be filled in.", kInfo},
        CheckCase{"TrailData", "txtDescentElevation", "x",
                  "The Descent Elevation must be filled in.", kInfo},
        CheckCase{"TrailData", "txtPOAEval1", "", "The POA1 field must be filled in.", kInfo},
        CheckCase{"TrailData", "txtPOAEval6", "six", "The POA6 field must be filled in.", kInfo},
        CheckCase{"TrailData", "txtWeightingFactor", "", "The Weight Factor must be filled in.",
                  kInfo},
        // new: hours reach numeric columns
        CheckCase{"TrailData", "txtTaskHours", "2h", "The Task Hours must be a number.", kInfo}));

// DTData checks descent before ascent. A blank comments box fails with the numeric-value message,
// while a single space passes (see BlankIsAllowedWhereTheDialogsAllowIt).
INSTANTIATE_TEST_SUITE_P(
    DTData, RecordCheckTest,
    ::testing::Values(
        CheckCase{"DTData", "txtTrailName", " ", "The Trail Name must filled be in.", kInfo},
        CheckCase{"DTData", "txtConditions", "", "The Conditions value must be filled in.", kInfo},
        CheckCase{"DTData", "txtDirection", "", "The Direction value must be filled in.", kInfo},
        CheckCase{"DTData", "txtStartElevation", "a",
                  "The Start Elevation must be filled with a numerical value", kInfo},
        CheckCase{"DTData", "txtEndElevation", "",
                  "The End Elevation must be filled with a numerical value", kInfo},
        CheckCase{"DTData", "txtDescentElevation", "-",
                  "The Descent Elevation must be filled with a numerical value", kInfo},
        CheckCase{"DTData", "txtAscentElevation", "",
                  "The Ascent Elevation must be filled with a numerical value", kInfo},
        CheckCase{"DTData", "txtAccessHours", "",
                  "The Access Hours must be filled with a numerical value", kInfo},
        // exit and task hours give the access hours' message
        CheckCase{"DTData", "txtExitHours", "x",
                  "The Access Hours must be filled with a numerical value", kInfo},
        CheckCase{"DTData", "txtTaskHours", "x",
                  "The Access Hours must be filled with a numerical value", kInfo},
        CheckCase{"DTData", "txtComments", "", "The Comments must be filled with a numerical value",
                  kInfo}));

// AreaData checks mission id and area number first, then the name and size, hours, lengths,
// descriptions and POA values, with the plain icon throughout.
INSTANTIATE_TEST_SUITE_P(
    AreaData, RecordCheckTest,
    ::testing::Values(
        CheckCase{"AreaData", "txtMission", "", "The Mission Id must be numeric.", kPlain},
        CheckCase{"AreaData", "txtAreaNo", "#", "The Area Number must be numeric", kPlain},
        CheckCase{"AreaData", "txtAreaName", " ", "The Area Name cannot be blank.", kPlain},
        CheckCase{"AreaData", "txtAreaSize", "", "The Area Size must be numeric", kPlain},
        CheckCase{"AreaData", "txtAccessHours", "x", "The Access hours must be numeric.", kPlain},
        CheckCase{"AreaData", "txtExitHours", "", "The Exit hours must be numeric.", kPlain},
        CheckCase{"AreaData", "txtBaselineLength1", "", "The Baseline Length 1 must be numeric.",
                  kPlain},
        CheckCase{"AreaData", "txtBaselineLength3", "x", "The Baseline Length 3 must be numeric.",
                  kPlain},
        // the fourth length reports itself as the first
        CheckCase{"AreaData", "txtBaselineLength4", "x", "The Baseline Length 1 must be numeric.",
                  kPlain},
        CheckCase{"AreaData", "txtBaselineDesc1", "", "The Baseline Desc 1 cannot be blank.",
                  kPlain},
        CheckCase{"AreaData", "txtBaselineDesc3", " ", "The Baseline Desc 3 cannot be blank",
                  kPlain},
        CheckCase{"AreaData", "txtBaselineDesc4", "", "The Baseline Desc 4 cannot be blank",
                  kPlain},
        CheckCase{"AreaData", "txtPOAEval1", "", "POA #1 must be numeric., vbOKOnly", kPlain},
        CheckCase{"AreaData", "txtPOAEval4", "x", "POA #4 must be numeric.", kPlain},
        // new: POA 5 and 6 go into numeric columns
        CheckCase{"AreaData", "txtPOAEval5", "high", "POA #5 must be numeric.", kPlain},
        CheckCase{"AreaData", "txtPOAEval6", "?", "POA #6 must be numeric.", kPlain}));

// DTArea checks descriptions before lengths, and the comments box last.
INSTANTIATE_TEST_SUITE_P(
    DTArea, RecordCheckTest,
    ::testing::Values(
        CheckCase{"DTArea", "txtAreaName", "", "The Area's name must be filled in.", kInfo},
        CheckCase{"DTArea", "txtAccessHours", "", "The Access Hours must be a numeric value.",
                  kInfo},
        CheckCase{"DTArea", "txtExitHours", "x", "The Exit Hours must be a numeric value.", kInfo},
        CheckCase{"DTArea", "txtBaselineDesc1", " ", "Baseline Desc 1 must be entered.", kInfo},
        CheckCase{"DTArea", "txtBaselineDesc4", "", "Baseline Desc 4 must be entered.", kInfo},
        CheckCase{"DTArea", "txtBaselineLength2", "", "Baseline length 2 must be numeric.", kInfo},
        CheckCase{"DTArea", "txtBaselineLength4", "x", "Baseline length 4 must be numeric.", kInfo},
        CheckCase{"DTArea", "txtComments", "  ", "The Comments box cannot be blank.", kInfo}));

TEST(RecordChecks, TheOrderOfTheChecksDecidesWhichMessageComes) {
    // Two bad boxes: the one checked first speaks (AreaData checks lengths before
    // descriptions, DTArea descriptions before lengths).
    AreaDataModel area;
    fillValid(area);
    area.setText("txtBaselineDesc1", "");
    area.setText("txtBaselineLength2", "x");
    // ok() is dereferenced directly because a failure is expected here.
    EXPECT_EQ(area.ok()->message, "The Baseline Length 2 must be numeric.");
    DTAreaModel dtArea;
    fillValid(dtArea);
    dtArea.setText("txtBaselineDesc2", "");
    dtArea.setText("txtBaselineLength1", "x");
    EXPECT_EQ(dtArea.ok()->message, "Baseline Desc 2 must be entered.");
}

TEST(RecordChecks, BlankIsAllowedWhereTheDialogsAllowIt) {
    // TrailData: empty hours and an empty length pass and store 0.
    TrailDataModel trail;
    fillValid(trail);
    // TrailData accepts blank hours and a blank length.
    for (const char* box : {"txtAccessHours", "txtExitHours", "txtTaskHours", "txtLength"})
        trail.setText(box, "");
    // ASSERT_FALSE on the optional means ok() returned no failure.
    ASSERT_FALSE(trail.ok());
    EXPECT_TRUE(trail.ForwardProcess);
    EXPECT_EQ(trail.routeInput().accessHours, 0.0);
    EXPECT_EQ(trail.routeInput().lengthKm, 0.0);
    // AreaData: blank POA 5 and 6 pass and store 0.
    AreaDataModel area;
    fillValid(area);
    area.setText("txtPOAEval5", " ");
    area.setText("txtPOAEval6", "");
    ASSERT_FALSE(area.ok());
    EXPECT_TRUE(area.ProcessContinue);
    // Index 4 is POA 5, since the array is 0-based.
    EXPECT_EQ(area.areaInput().consensusPoa[4], 0.0);
    // DTData: a single blank comment is not empty.
    DTDataModel dt;
    fillValid(dt);
    dt.setText("txtComments", " ");
    // A lone space passes, where an empty comments box fails in the DTData table.
    EXPECT_FALSE(dt.ok());
}

// cancel() clears the flag even after a successful ok(), and the flags stay false when cancel
// comes without ok.
TEST(RecordChecks, CancelLeavesTheFlagsFalse) {
    DTDataModel dt;
    fillValid(dt);
    ASSERT_FALSE(dt.ok());
    dt.cancel();
    EXPECT_FALSE(dt.UpdateTrail);
    DTAreaModel area;
    area.cancel();
    EXPECT_FALSE(area.UpdateArea);
    TrailDataModel trail;
    trail.cancel();
    EXPECT_FALSE(trail.ForwardProcess);
}

// The numbers follow layout order. Read-only boxes such as the DTData length are numbered too and
// still reach their column.
TEST(RecordChecks, ConfirmedDialogsHandEachBoxToItsColumn) {
    // Every box gets a distinct number; each column must come from its own box.
    TrailDataModel t;
    int n = 1;
    for (const FieldSpec& f : t.layout())
        t.setText(f.name, QString::number(n++));
    // Quotes and non-ASCII letters must reach the name column exactly as typed.
    t.setText("txtTrailName", "O'Neil \"Grat\" Öst");
    ASSERT_FALSE(t.ok());
    const MissionRouteInput r = t.routeInput();
    EXPECT_EQ(r.trailName, "O'Neil \"Grat\" Öst");
    // The direction is the third box in TrailData's layout; the second box is not checked here.
    EXPECT_EQ(r.direction, "3");
    EXPECT_EQ(r.conditions, "4");
    EXPECT_EQ(r.lengthKm, 5);
    EXPECT_EQ(r.startElevation, 6);
    EXPECT_EQ(r.endElevation, 7);
    EXPECT_EQ(r.ascentElevation, 8);
    EXPECT_EQ(r.descentElevation, 9);
    EXPECT_EQ(r.consensusPoa[0], 10);
    EXPECT_EQ(r.consensusPoa[5], 15);
    EXPECT_EQ(r.accessHours, 16);
    EXPECT_EQ(r.exitHours, 17);
    EXPECT_EQ(r.taskHours, 18);
    EXPECT_EQ(r.weightingFactor, 19);

    DTDataModel d;
    n = 1;
    for (const FieldSpec& f : d.layout())
        d.setText(f.name, QString::number(n++));
    ASSERT_FALSE(d.ok());
    const DefaultRouteInput dr = d.routeInput();
    // DTData's layout puts conditions before direction and descent before ascent, the same order
    // its checks use.
    EXPECT_EQ(dr.trailName, "1");
    EXPECT_EQ(dr.conditions, "2");
    EXPECT_EQ(dr.direction, "3");
    EXPECT_EQ(dr.lengthKm, 4);
    EXPECT_EQ(dr.startElevation, 5);
    EXPECT_EQ(dr.endElevation, 6);
    EXPECT_EQ(dr.descentElevation, 7);
    EXPECT_EQ(dr.ascentElevation, 8);
    EXPECT_EQ(dr.accessHours, 9);
    EXPECT_EQ(dr.exitHours, 10);
    EXPECT_EQ(dr.taskHours, 11);
    EXPECT_EQ(dr.comments, "12");

    AreaDataModel a;
    n = 1;
    for (const FieldSpec& f : a.layout())
        a.setText(f.name, QString::number(n++));
    ASSERT_FALSE(a.ok());
    const MissionAreaInput ar = a.areaInput();
    // Boxes 1 and 2, mission and area number, are not checked here.
    EXPECT_EQ(ar.areaName, "3");
    EXPECT_EQ(ar.sizeKm2, 4);
    EXPECT_EQ(ar.accessHours, 5);
    EXPECT_EQ(ar.exitHours, 6);
    EXPECT_EQ(ar.baselineLength[0], 7);
    EXPECT_EQ(ar.baselineLength[3], 10);
    EXPECT_EQ(ar.baselineDesc[0], "11");
    EXPECT_EQ(ar.baselineDesc[3], "14");
    EXPECT_EQ(ar.consensusPoa[0], 15);
    EXPECT_EQ(ar.consensusPoa[5], 20);

    DTAreaModel da;
    n = 1;
    for (const FieldSpec& f : da.layout())
        da.setText(f.name, QString::number(n++));
    ASSERT_FALSE(da.ok());
    const DefaultAreaInput dar = da.areaInput();
    // DTArea puts the hours before the size, and the descriptions (5 to 8) before the lengths (9
    // to 12).
    EXPECT_EQ(dar.areaName, "1");
    EXPECT_EQ(dar.accessHours, 2);
    EXPECT_EQ(dar.exitHours, 3);
    EXPECT_EQ(dar.sizeKm2, 4);
    EXPECT_EQ(dar.baselineDesc[0], "5");
    EXPECT_EQ(dar.baselineLength[0], 9);
    EXPECT_EQ(dar.baselineLength[3], 12);
    EXPECT_EQ(dar.comments, "13");
}

TEST(RecordChecks, NamesAreCutToTheirColumnWidth) {
    // A direction longer than the 30 characters of its column would make the insert fail
    // after the planner confirmed; the box keeps no more than the column.
    DTDataModel d;
    d.setText("txtDirection", QString(45, QLatin1Char('N')));
    // setText cuts the 45 characters down to the column's 30.
    EXPECT_EQ(d.text("txtDirection").size(), 30);
    TrailDataModel t;
    t.setText("txtTrailName", QString(70, QChar(0x00D6)));
    // The cut counts characters, not bytes, so 60 two-byte letters remain. The byte limit is
    // checked later by ok() (NamesMustFitTheLayersNameColumn).
    EXPECT_EQ(t.text("txtTrailName").size(), 60);
}

// One parse case: a locale name, the typed text, and the value expected, or nullopt for a refusal.
struct NumberCase {
    const char* locale;
    const char* text;
    std::optional<double> value;
};
class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};
TEST_P(NumberTextTest, TypedNumbersReadAsMeantOrNotAtAll) {
    const NumberCase& c = GetParam();
    // The default locale is restored afterwards; EXPECT does not leave the test early, so the
    // restore always runs.
    const QLocale before;
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(parseNumber(QString::fromUtf8(c.text)), c.value) << c.locale << " '" << c.text << "'";
    QLocale::setDefault(before);
}
// In C, only "." is a decimal sign; spaces are trimmed and exponents accepted, while blank, commas
// and "inf" are refused. Grouping must come in threes, so en_US "1,5" is refused and de_DE " 2.5"
// is a decimal.
INSTANTIATE_TEST_SUITE_P(
    Locales, NumberTextTest,
    ::testing::Values(NumberCase{"C", " 2.5 ", 2.5}, NumberCase{"C", " .5", 0.5},
                      NumberCase{"C", "-12", -12.0}, NumberCase{"C", "1e3", 1000.0},
                      NumberCase{"C", "", std::nullopt}, NumberCase{"C", "   ", std::nullopt},
                      NumberCase{"C", "1,5", std::nullopt}, NumberCase{"C", "abc", std::nullopt},
                      NumberCase{"C", "inf", std::nullopt}, NumberCase{"de_DE", "1,5", 1.5},
                      // a "." that cannot be German grouping is a decimal point
                      NumberCase{"de_DE", " 2.5", 2.5}, NumberCase{"fr_FR", "3,25", 3.25},
                      // the planner's own grouping and decimal sign
                      NumberCase{"de_DE", "1.250.000", 1250000.0},
                      NumberCase{"de_DE", "1250,5", 1250.5}, NumberCase{"en_US", "1,250", 1250.0},
                      NumberCase{"en_US", "1.250", 1.25}, NumberCase{"en_US", "1,5", std::nullopt},
                      // 1250 to a German, 1.25 to the C locale: refused, never either guess
                      NumberCase{"de_DE", "1.250", std::nullopt},
                      NumberCase{"de_DE", "1,250", std::nullopt},
                      NumberCase{"fr_FR", "1.250", std::nullopt}));

// One locale set as the default for the scope.
class LocaleScope {
public:
    // mBefore is default-constructed before this body runs, so it holds the default locale that
    // was in force before the switch.
    explicit LocaleScope(const char* name) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    // Restoring in the destructor also covers an ASSERT leaving the test body early.
    ~LocaleScope() { QLocale::setDefault(mBefore); }

private:
    QLocale mBefore;
};

class DialogNumbers : public ::testing::TestWithParam<const char*> {};

// The tool writes the area's size as the program's plain text; whatever the desktop's locale,
// it reaches the database as the same number, not 1,000 times it.
TEST_P(DialogNumbers, TheProgramsOwnValuesReadBackUnchanged) {
    LocaleScope scope(GetParam());
    AreaDataModel area;
    fillValid(area);
    area.setText("txtMission", "12");
    // Under de_DE this has the shape parseNumber refuses ("1.250"), yet the dialog must read it as
    // 2.125.
    area.setText("txtAreaSize", " 2.125");
    ASSERT_EQ(area.ok(), std::nullopt);
    EXPECT_EQ(area.areaInput().sizeKm2, 2.125);
    DTDataModel route;
    fillValid(route);
    // A "." followed by a single digit cannot be German grouping, so both locales read 1250.5.
    route.setText("txtLength", "1250.5");
    ASSERT_EQ(route.ok(), std::nullopt);
    EXPECT_EQ(route.routeInput().lengthKm, 1250.5);
}

// A typed number is read in the planner's locale, or refused with both readings named.
TEST_P(DialogNumbers, TypedNumbersAreReadAsMeantOrRefused) {
    LocaleScope scope(GetParam());
    // The scope has already set the default, so QLocale() reports the locale under test.
    const bool german = QLocale().decimalPoint() == QStringLiteral(",");
    AreaDataModel area;
    fillValid(area);
    // Each locale gets its own notation for 1250.5 and 0.75.
    area.setText("txtBaselineLength1", german ? "1.250,5" : "1,250.5");
    area.setText("txtBaselineLength2", german ? "0,75" : "0.75");
    ASSERT_EQ(area.ok(), std::nullopt);
    EXPECT_EQ(area.areaInput().baselineLength[0], 1250.5);
    EXPECT_EQ(area.areaInput().baselineLength[1], 0.75);

    AreaDataModel ambiguous;
    fillValid(ambiguous);
    // de_DE refuses it and names both readings, while en_US reads it as 1.25.
    ambiguous.setText("txtAccessHours", "1.250");
    const std::optional<CheckFailure> failure = ambiguous.ok();
    if (german) {
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->field, "txtAccessHours");
        EXPECT_EQ(failure->message, "\"1.250\" could mean 1250 or 1,25. Type it without a "
                                    "thousands separator, as 1250 or as 1,25.");
        EXPECT_FALSE(ambiguous.ProcessContinue);
    } else {
        ASSERT_EQ(failure, std::nullopt);
        EXPECT_EQ(ambiguous.areaInput().accessHours, 1.25);
    }
}
// Every DialogNumbers test runs once under each locale.
INSTANTIATE_TEST_SUITE_P(Locales, DialogNumbers, ::testing::Values("de_DE", "en_US"));

// The layers keep a name in 60 bytes of UTF-8; a longer one is refused before it is stored
// (and cut), with its count, while 60 characters of Latin script pass.
TEST(RecordChecks, NamesMustFitTheLayersNameColumn) {
    AreaDataModel area;
    fillValid(area);
    // Each U+0413 takes two bytes in UTF-8, so 31 of them take 62 bytes, over the 60 allowed.
    area.setText("txtAreaName", QString(31, QChar(0x0413))); // 62 bytes
    const std::optional<CheckFailure> failure = area.ok();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->field, "txtAreaName");
    EXPECT_EQ(failure->message, "The name takes 62 bytes when it is stored; the map layers keep "
                                "60. Please shorten it.");
    // 8 + 1 + 7 + 1 + 3 = 20 bytes, well within 60.
    area.setText("txtAreaName", QString::fromUtf8("Гора Łysica 北"));
    EXPECT_EQ(area.ok(), std::nullopt);
    TrailDataModel trail;
    fillValid(trail);
    // Sixty one-byte letters use exactly 60 bytes and pass.
    trail.setText("txtTrailName", QString(60, QLatin1Char('N')));
    EXPECT_EQ(trail.ok(), std::nullopt);
    // Each raw model is owned by the unique_ptr for its iteration and freed at its end. The
    // ternary picks whichever name box the model has.
    for (auto* m : std::initializer_list<RecordModel*>{new DTDataModel, new DTAreaModel}) {
        std::unique_ptr<RecordModel> owned(m);
        fillValid(*m);
        m->setText(m->hasField("txtTrailName") ? "txtTrailName" : "txtAreaName",
                   QString(20, QChar(0x5317))); // 60 bytes
        EXPECT_EQ(m->ok(), std::nullopt);
        m->setText(m->hasField("txtTrailName") ? "txtTrailName" : "txtAreaName",
                   QString(21, QChar(0x5317))); // 63 bytes
        ASSERT_TRUE(m->ok().has_value());
    }
}

} // namespace
} // namespace fenmap
