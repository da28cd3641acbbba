// Layouts, checks and results of the route and area record dialogs (see recordmodel.h).
#include "dialogs/recordmodel.h"

#include "dialogs/numbertext.h"

#include <algorithm>

namespace fenmap {

namespace {

using Rule = FieldCheck::Rule;

// "Trail Name" -> txtTrailName, "Line #" -> txtLineNo.
QString boxName(const QString& label) {
    // "#" becomes "No", then spaces, apostrophes and full stops are dropped. Because trailing
    // blanks vanish, a check written as "Direction" and a box labelled "Direction " both name
    // txtDirection.
    QString name = label;
    name.replace(QLatin1Char('#'), QStringLiteral("No"));
    name.remove(QLatin1Char(' '));
    name.remove(QLatin1Char('\''));
    name.remove(QLatin1Char('.'));
    return QStringLiteral("txt") + name;
}

// A box of a frame; `width` is the column width of the table it goes into, when it has one.
FieldSpec box(const QString& frame, const QString& label, const QString& initial = {},
              int width = 0) {
    // The box name is derived from the label here, so a later label.clear() keeps the name. A
    // width of 0 leaves the text unbounded, both in setText and in the line edit.
    FieldSpec f;
    f.name = boxName(label);
    f.label = label;
    f.frame = frame;
    f.initial = initial;
    f.maxLength = width;
    return f;
}

FieldSpec filled(FieldSpec f, const QString& unit = {}) {
    // Read-only marks a box that the program writes: number() and ok() read it in the C locale
    // rather than the planner's, and the form shows it on grey.
    f.readOnly = true;
    f.unit = unit;
    return f;
}

FieldSpec comments(const QString& frame) {
    // The comments box has no label, so only its frame caption names it. It starts as a single
    // blank, which passes a NotEmpty check but fails a NotBlank one.
    FieldSpec f;
    f.name = QStringLiteral("txtComments");
    f.frame = frame;
    f.initial = QStringLiteral(" ");
    f.multiLine = true;
    return f;
}

int width(const char* table, const char* column) {
    // This is the width of the incident database column the box is stored in. box() keeps it as
    // maxLength, so setText cuts longer text to that many QChar units.
    return IncidentDatabase::columnWidth(QString::fromLatin1(table), QString::fromLatin1(column));
}

FieldCheck check(const QString& label, Rule rule, const QString& message,
                 MessageIcon icon = MessageIcon::Information) {
    // Checks are written against labels and find their box through boxName, so they match the
    // layout whatever trailing blanks the label has. The icon defaults to Information.
    return {boxName(label), rule, message, icon};
}

// A name longer than the layers' Name column in UTF-8 (60 Cyrillic letters take 120 bytes)
// would be cut when stored; the dialog refuses it instead.
const QString kNameTooLong = QStringLiteral(
    "The name takes %1 bytes when it is stored; the map layers keep %2. Please shorten it.");

} // namespace

// Every layout box starts with its initial text. mTexts therefore holds exactly the layout names,
// which lets setText refuse other names and rely on finding each name's spec.
RecordModel::RecordModel(QString caption, std::vector<FieldSpec> layout,
                         std::vector<FieldCheck> checks)
    : mCaption(std::move(caption)), mLayout(std::move(layout)), mChecks(std::move(checks)) {
    for (const FieldSpec& f : mLayout)
        mTexts.insert(f.name, f.initial);
}

void RecordModel::setText(const QString& name, const QString& value) {
    auto it = mTexts.find(name);
    if (it == mTexts.end())
        return;
    // The spec lookup cannot miss here, since every key of mTexts came from mLayout. A longer
    // value is cut: with a maxLength of 30, a 35-character name keeps its first 30.
    const auto spec = std::find_if(mLayout.begin(), mLayout.end(),
                                   [&](const FieldSpec& f) { return f.name == name; });
    *it = spec->maxLength > 0 ? value.left(spec->maxLength) : value;
}

bool RecordModel::filledByProgram(const QString& name) const {
    const auto spec = std::find_if(mLayout.begin(), mLayout.end(),
                                   [&](const FieldSpec& f) { return f.name == name; });
    // A name outside the layout counts as typed, not filled by the program.
    return spec != mLayout.end() && spec->readOnly;
}

double RecordModel::number(const QString& name) const {
    // Program boxes are read in the strict C locale and typed ones in the planner's. A blank,
    // unreadable or ambiguous text gives 0; a read-only txtAreaSize of " 2.125" gives 2.125 on any
    // desktop.
    if (filledByProgram(name))
        return parseProgramNumber(text(name)).value_or(0.0);
    return numberOr0(text(name));
}

std::optional<CheckFailure> RecordModel::ok() {
    // Checks run in list order and the first failure is returned, so the planner is sent to the
    // earliest failing box. With two checks on one box, such as NotBlank then FitsLayerName, the
    // blank case is reported first.
    for (const FieldCheck& c : mChecks) {
        const QString t = text(c.name);
        bool passed = true;
        // Numeric rules are decided before the switch, in the convention of the box's writer. A
        // program box must read in the strict C locale. A typed box goes through readTypedNumber,
        // and an ambiguous reading is refused at once with a message naming both numbers instead
        // of the check's own message.
        if (c.rule == Rule::Numeric || c.rule == Rule::NumericOrBlank) {
            if (filledByProgram(c.name)) {
                passed = parseProgramNumber(t) || (c.rule == Rule::NumericOrBlank && isBlank(t));
            } else {
                const TypedNumber n = readTypedNumber(t);
                if (n.kind == TypedNumber::Kind::Ambiguous)
                    return CheckFailure{c.name, ambiguousNumberMessage(t, n), c.icon};
                // NumericOrBlank also lets an all-blank text through, which number() later reads
                // as 0.
                passed = n.kind == TypedNumber::Kind::Number ||
                         (c.rule == Rule::NumericOrBlank && n.kind == TypedNumber::Kind::Blank);
            }
        }
        switch (c.rule) {
        case Rule::NotBlank:
            // NotBlank refuses text that is only blanks, while NotEmpty refuses only the empty
            // string, so " " passes NotEmpty.
            passed = !isBlank(t);
            break;
        case Rule::NotEmpty:
            passed = !t.isEmpty();
            break;
        case Rule::Numeric:
        case Rule::NumericOrBlank:
            break;
        case Rule::FitsLayerName: {
            // The limit is on UTF-8 bytes, not characters: a name of 40 Cyrillic letters takes 80
            // bytes. The message's two placeholders get the byte count and the limit.
            const qsizetype bytes = t.toUtf8().size();
            if (bytes > kLayerNameBytes)
                return CheckFailure{c.name, c.message.arg(bytes).arg(kLayerNameBytes), c.icon};
            break;
        }
        }
        if (!passed)
            return CheckFailure{c.name, c.message, c.icon};
    }
    // confirm() runs only once every check has passed. An exception from it leaves ok() for the
    // caller.
    confirm();
    return std::nullopt;
}

// ---- TrailData

TrailDataModel::TrailDataModel()
    : RecordModel(
          QStringLiteral("New Trails "),
          [] {
              // Frame captions are also the grouping keys: boxes that name the same caption share
              // one group box, in the order the captions first appear.
              const QString mission = QStringLiteral("Mission Infromation ");
              const QString physical = QStringLiteral("Physical Data");
              const QString elevation = QStringLiteral("Elevation Data");
              const QString poa = QStringLiteral("Relative POA");
              const QString hours = QStringLiteral("Access Hours ");
              const QString zero = QStringLiteral("0");
              // Line # and Length are filled by the program and start at "0". The text boxes take
              // the widths of the ms_trail columns.
              std::vector<FieldSpec> l = {
                  filled(box(mission, QStringLiteral("Line #"), zero)),
                  box(mission, QStringLiteral("Trail Name"), {}, width("ms_trail", "ctrail_name")),
                  box(physical, QStringLiteral("Direction "), {}, width("ms_trail", "cdirection")),
                  box(physical, QStringLiteral("Condition "), {}, width("ms_trail", "cconditions")),
                  filled(box(physical, QStringLiteral("Length "), zero), QStringLiteral("Km")),
                  box(elevation, QStringLiteral("Start Elevation "), zero),
                  box(elevation, QStringLiteral("End Elevation "), zero),
                  box(elevation, QStringLiteral("Ascent Elevation"), zero),
                  box(elevation, QStringLiteral("Descent Elevation"), zero),
              };
              // POA Eval 1 to 6 become txtPOAEval1 to txtPOAEval6, the names routeInput reads.
              for (int i = 1; i <= 6; ++i)
                  l.push_back(box(poa, QStringLiteral("POA Eval %1").arg(i), zero));
              l.push_back(box(hours, QStringLiteral("Access Hours "), zero));
              l.push_back(box(hours, QStringLiteral("Exit Hours "), zero));
              l.push_back(box(hours, QStringLiteral("Task Hours "), zero));
              l.push_back(box(QStringLiteral("Other "), QStringLiteral("Weighting Factor "), zero));
              return l;
          }(),
          [] {
              // Line # and Length have no check. The elevations, POAs and weighting factor are
              // Numeric, so a blank one is refused, unlike the hours below.
              std::vector<FieldCheck> c = {
                  check(QStringLiteral("Trail Name"), Rule::NotBlank,
                        QStringLiteral("The Trail Name must be filled in.")),
                  check(QStringLiteral("Trail Name"), Rule::FitsLayerName, kNameTooLong),
                  check(QStringLiteral("Direction"), Rule::NotBlank,
                        QStringLiteral("The Direction must be filled in.")),
                  check(QStringLiteral("Condition"), Rule::NotBlank,
                        QStringLiteral("The Condition field must be filled in")),
                  check(QStringLiteral("Start Elevation"), Rule::Numeric,
                        QStringLiteral("The Start Elevation must be filled in.")),
                  check(QStringLiteral("End Elevation"), Rule::Numeric,
                        QStringLiteral("The End Elevation  must be filled in.")),
                  check(QStringLiteral("Ascent Elevation"), Rule::Numeric,
                        QStringLiteral("The Ascent Elevation must be filled in.")),
                  check(QStringLiteral("Descent Elevation"), Rule::Numeric,
                        QStringLiteral("The Descent Elevation must be filled in.")),
              };
              for (int i = 1; i <= 6; ++i)
                  c.push_back(check(QStringLiteral("POA Eval %1").arg(i), Rule::Numeric,
                                    QStringLiteral("The POA%1 field must be filled in.").arg(i)));
              c.push_back(check(QStringLiteral("Weighting Factor"), Rule::Numeric,
                                QStringLiteral("The Weight Factor must be filled in.")));
              // The hours go into numeric columns: blank is 0, anything else must be a
              // number, or the insert would fail after the planner confirmed.
              for (const char* h : {"Access Hours", "Exit Hours", "Task Hours"})
                  c.push_back(check(
                      QString::fromLatin1(h), Rule::NumericOrBlank,
                      QStringLiteral("The %1 must be a number.").arg(QString::fromLatin1(h))));
              return c;
          }()) {}

// Collects the route record from the boxes. number() turns a blank or unreadable box into 0; the
// checks rule that out except for the NumericOrBlank hours and the unchecked program boxes.
MissionRouteInput TrailDataModel::routeInput() const {
    MissionRouteInput r;
    r.trailName = text(QStringLiteral("txtTrailName"));
    r.conditions = text(QStringLiteral("txtCondition"));
    r.direction = text(QStringLiteral("txtDirection"));
    r.lengthKm = number(QStringLiteral("txtLength"));
    r.startElevation = number(QStringLiteral("txtStartElevation"));
    r.endElevation = number(QStringLiteral("txtEndElevation"));
    r.ascentElevation = number(QStringLiteral("txtAscentElevation"));
    r.descentElevation = number(QStringLiteral("txtDescentElevation"));
    r.accessHours = number(QStringLiteral("txtAccessHours"));
    r.exitHours = number(QStringLiteral("txtExitHours"));
    r.taskHours = number(QStringLiteral("txtTaskHours"));
    // consensusPoa is zero-based while the boxes are numbered from 1, so index 0 reads
    // txtPOAEval1.
    for (int i = 0; i < 6; ++i)
        r.consensusPoa[static_cast<std::size_t>(i)] =
            number(QStringLiteral("txtPOAEval%1").arg(i + 1));
    r.weightingFactor = number(QStringLiteral("txtWeightingFactor"));
    return r;
}

// ---- DTData

DTDataModel::DTDataModel(IncidentDatabase* db)
    : RecordModel(
          QStringLiteral("Default Route "),
          [] {
              const QString basic = QStringLiteral("Basic Information ");
              const QString elevation = QStringLiteral("Elevation Data");
              const QString hours = QStringLiteral("Hours Data");
              const QString zero = QStringLiteral("0");
              // The length box sits alone in a frame captioned Length. Its name txtLength is set
              // by box() before the label is cleared.
              FieldSpec length =
                  filled(box(QStringLiteral("Length"), QStringLiteral("Length"), zero),
                         QStringLiteral("Km"));
              length.label.clear(); // the frame's caption names it
              // The text boxes take the widths of the dfltrail columns.
              return std::vector<FieldSpec>{
                  // The direction column keeps 30 characters, not the 60 the box once allowed.
                  box(basic, QStringLiteral("Trail Name"), {}, width("dfltrail", "ctrail_name")),
                  box(basic, QStringLiteral("Conditions "), {}, width("dfltrail", "cconditions")),
                  box(basic, QStringLiteral("Direction"), {}, width("dfltrail", "cdirection")),
                  length,
                  box(elevation, QStringLiteral("Start Elevation "), zero),
                  box(elevation, QStringLiteral("End Elevation"), zero),
                  box(elevation, QStringLiteral("Descent Elevation"), zero),
                  box(elevation, QStringLiteral("Ascent Elevation "), zero),
                  box(hours, QStringLiteral("Access Hours "), zero),
                  box(hours, QStringLiteral("Exit Hours "), zero),
                  box(hours, QStringLiteral("Task Hours "), zero),
                  comments(QStringLiteral("Comments")),
              };
          }(),
          [] {
              // One message serves all three hours checks.
              const QString hoursMessage =
                  QStringLiteral("The Access Hours must be filled with a numerical value");
              // Unlike the trail form, all three hours are Numeric here, so a blank hours box is
              // refused. The comments box is checked only NotEmpty, so its initial single blank
              // passes.
              return std::vector<FieldCheck>{
                  check(QStringLiteral("Trail Name"), Rule::NotBlank,
                        QStringLiteral("The Trail Name must filled be in.")),
                  check(QStringLiteral("Trail Name"), Rule::FitsLayerName, kNameTooLong),
                  check(QStringLiteral("Conditions"), Rule::NotBlank,
                        QStringLiteral("The Conditions value must be filled in.")),
                  check(QStringLiteral("Direction"), Rule::NotBlank,
                        QStringLiteral("The Direction value must be filled in.")),
                  check(
                      QStringLiteral("Start Elevation"), Rule::Numeric,
                      QStringLiteral("The Start Elevation must be filled with a numerical value")),
                  check(QStringLiteral("End Elevation"), Rule::Numeric,
                        QStringLiteral("The End Elevation must be filled with a numerical value")),
                  check(QStringLiteral("Descent Elevation"), Rule::Numeric,
                        QStringLiteral(
                            "The Descent Elevation must be filled with a numerical value")),
                  check(
                      QStringLiteral("Ascent Elevation"), Rule::Numeric,
                      QStringLiteral("The Ascent Elevation must be filled with a numerical value")),
                  check(QStringLiteral("Access Hours"), Rule::Numeric, hoursMessage),
                  check(QStringLiteral("Exit Hours"), Rule::Numeric, hoursMessage),
                  check(QStringLiteral("Task Hours"), Rule::Numeric, hoursMessage),
                  FieldCheck{QStringLiteral("txtComments"), Rule::NotEmpty,
                             QStringLiteral("The Comments must be filled with a numerical value")},
              };
          }()),
      mDb(db) {}

void DTDataModel::confirm() {
    // UpdateTrail is false while the next id is fetched and set to true only afterwards, so if
    // nextDefaultRouteId throws, the flag stays false and the exception leaves through ok().
    UpdateTrail = false;
    if (mDb)
        MaxId = static_cast<qint16>(std::min(mDb->nextDefaultRouteId(), 32767));
    UpdateTrail = true;
}

// This form's label "Conditions " gives txtConditions, where the trail form's "Condition " gives
// txtCondition.
DefaultRouteInput DTDataModel::routeInput() const {
    DefaultRouteInput r;
    r.trailName = text(QStringLiteral("txtTrailName"));
    r.conditions = text(QStringLiteral("txtConditions"));
    r.direction = text(QStringLiteral("txtDirection"));
    r.lengthKm = number(QStringLiteral("txtLength"));
    r.startElevation = number(QStringLiteral("txtStartElevation"));
    r.endElevation = number(QStringLiteral("txtEndElevation"));
    r.ascentElevation = number(QStringLiteral("txtAscentElevation"));
    r.descentElevation = number(QStringLiteral("txtDescentElevation"));
    r.accessHours = number(QStringLiteral("txtAccessHours"));
    r.exitHours = number(QStringLiteral("txtExitHours"));
    r.taskHours = number(QStringLiteral("txtTaskHours"));
    r.comments = text(QStringLiteral("txtComments"));
    return r;
}

// ---- AreaData

AreaDataModel::AreaDataModel()
    : RecordModel(
          QStringLiteral("Mission Areas"),
          [] {
              // There are four frames, so POA Data, the fourth, opens the form's second column.
              const QString data = QStringLiteral("Mission Data");
              const QString hours = QStringLiteral("Hours");
              const QString baseline = QStringLiteral("Baseline Information ");
              const QString poa = QStringLiteral("POA Data");
              const QString zero = QStringLiteral("0");
              // Mission, Area # and Area Size are filled by the program, so their Numeric checks
              // read them in the C locale.
              std::vector<FieldSpec> l = {
                  filled(box(data, QStringLiteral("Mission"), zero)),
                  filled(box(data, QStringLiteral("Area #"), zero)),
                  box(data, QStringLiteral("Area Name "), {}, width("ms_area", "carea_name")),
                  filled(box(data, QStringLiteral("Area Size "), zero), QStringLiteral("Sq. Km")),
                  box(hours, QStringLiteral("Access Hours"), zero),
                  box(hours, QStringLiteral("Exit Hours "), zero),
              };
              for (int i = 1; i <= 4; ++i)
                  l.push_back(box(baseline, QStringLiteral("Baseline Length %1").arg(i), zero));
              // All four descriptions take the width of the cbaseline_desc1 column.
              for (int i = 1; i <= 4; ++i)
                  l.push_back(box(baseline, QStringLiteral("Baseline Desc %1").arg(i), {},
                                  width("ms_area", "cbaseline_desc1")));
              for (int i = 1; i <= 6; ++i)
                  l.push_back(box(poa, QStringLiteral("POA Eval %1").arg(i), zero));
              return l;
          }(),
          [] {
              // Every check of this form uses the icon None rather than the default Information.
              const MessageIcon plain = MessageIcon::None;
              std::vector<FieldCheck> c = {
                  check(QStringLiteral("Mission"), Rule::Numeric,
                        QStringLiteral("The Mission Id must be numeric."), plain),
                  check(QStringLiteral("Area #"), Rule::Numeric,
                        QStringLiteral("The Area Number must be numeric"), plain),
                  check(QStringLiteral("Area Name"), Rule::NotBlank,
                        QStringLiteral("The Area Name cannot be blank."), plain),
                  check(QStringLiteral("Area Name"), Rule::FitsLayerName, kNameTooLong, plain),
                  check(QStringLiteral("Area Size"), Rule::Numeric,
                        QStringLiteral("The Area Size must be numeric"), plain),
                  check(QStringLiteral("Access Hours"), Rule::Numeric,
                        QStringLiteral("The Access hours must be numeric."), plain),
                  check(QStringLiteral("Exit Hours"), Rule::Numeric,
                        QStringLiteral("The Exit hours must be numeric."), plain),
              };
              // The fourth length reports itself as the first, as the dialog always has.
              for (int i = 1; i <= 4; ++i)
                  c.push_back(check(
                      QStringLiteral("Baseline Length %1").arg(i), Rule::Numeric,
                      QStringLiteral("The Baseline Length %1 must be numeric.").arg(i == 4 ? 1 : i),
                      plain));
              // The messages are indexed by i - 1, so desc[0] goes with Baseline Desc 1.
              const char* desc[] = {
                  "The Baseline Desc 1 cannot be blank.", "The Baseline Desc 2 cannot be blank.",
                  "The Baseline Desc 3 cannot be blank", "The Baseline Desc 4 cannot be blank"};
              for (int i = 1; i <= 4; ++i)
                  c.push_back(check(QStringLiteral("Baseline Desc %1").arg(i), Rule::NotBlank,
                                    QString::fromLatin1(desc[i - 1]), plain));
              const char* poa[] = {"POA #1 must be numeric., vbOKOnly", "POA #2 must be numeric.",
                                   "POA #3 must be numeric.", "POA #4 must be numeric."};
              // POA 1 to 4 are Numeric, so a blank one is refused, unlike POA 5 and 6.
              for (int i = 1; i <= 4; ++i)
                  c.push_back(check(QStringLiteral("POA Eval %1").arg(i), Rule::Numeric,
                                    QString::fromLatin1(poa[i - 1]), plain));
              // POA 5 and 6 go into numeric columns as well: blank is 0, text is refused
              // here rather than by the insert after the planner confirmed.
              for (int i = 5; i <= 6; ++i)
                  c.push_back(check(QStringLiteral("POA Eval %1").arg(i), Rule::NumericOrBlank,
                                    QStringLiteral("POA #%1 must be numeric.").arg(i), plain));
              return c;
          }()) {}

// sizeKm2 comes from the program-filled txtAreaSize and is read in the C locale; the other numbers
// are read in the planner's locale.
MissionAreaInput AreaDataModel::areaInput() const {
    MissionAreaInput a;
    a.areaName = text(QStringLiteral("txtAreaName"));
    a.sizeKm2 = number(QStringLiteral("txtAreaSize"));
    a.accessHours = number(QStringLiteral("txtAccessHours"));
    a.exitHours = number(QStringLiteral("txtExitHours"));
    // One loop fills both arrays: index i holds txtBaselineDesc(i+1) and txtBaselineLength(i+1).
    for (int i = 0; i < 4; ++i) {
        a.baselineDesc[static_cast<std::size_t>(i)] =
            text(QStringLiteral("txtBaselineDesc%1").arg(i + 1));
        a.baselineLength[static_cast<std::size_t>(i)] =
            number(QStringLiteral("txtBaselineLength%1").arg(i + 1));
    }
    // A blank POA 5 or 6 passed its NumericOrBlank check and is read here as 0.
    for (int i = 0; i < 6; ++i)
        a.consensusPoa[static_cast<std::size_t>(i)] =
            number(QStringLiteral("txtPOAEval%1").arg(i + 1));
    return a;
}

// ---- DTArea

DTAreaModel::DTAreaModel(IncidentDatabase* db)
    : RecordModel(
          QStringLiteral("Default Route"),
          [] {
              // The size box sits alone in a frame captioned Size and has no label. It is still
              // named txtSize, the name areaInput reads.
              const QString basic = QStringLiteral("Basic Information");
              const QString baseline = QStringLiteral("Baseline Information ");
              const QString zero = QStringLiteral("0");
              FieldSpec size = filled(box(QStringLiteral("Size "), QStringLiteral("Size"), zero),
                                      QStringLiteral("Sq. Km"));
              size.label.clear();
              std::vector<FieldSpec> l = {
                  box(basic, QStringLiteral("Area Name "), {}, width("dfltarea", "carea_name")),
                  box(basic, QStringLiteral("Access Hours"), zero),
                  box(basic, QStringLiteral("Exit Hours"), zero),
                  size,
              };
              for (int i = 1; i <= 4; ++i)
                  l.push_back(box(baseline, QStringLiteral("Baseline Desc %1").arg(i), {},
                                  width("dfltarea", "cbaseline_desc1")));
              for (int i = 1; i <= 4; ++i)
                  l.push_back(box(baseline, QStringLiteral("Baseline Length %1").arg(i), zero));
              // The comments box comes last in its own frame, the fourth, so it opens the form's
              // second column.
              l.push_back(comments(QStringLiteral("Comments ")));
              return l;
          }(),
          [] {
              // Access and Exit Hours are Numeric here, so a blank one is refused.
              std::vector<FieldCheck> c = {
                  check(QStringLiteral("Area Name"), Rule::NotBlank,
                        QStringLiteral("The Area's name must be filled in.")),
                  check(QStringLiteral("Area Name"), Rule::FitsLayerName, kNameTooLong),
                  check(QStringLiteral("Access Hours"), Rule::Numeric,
                        QStringLiteral("The Access Hours must be a numeric value.")),
                  check(QStringLiteral("Exit Hours"), Rule::Numeric,
                        QStringLiteral("The Exit Hours must be a numeric value.")),
              };
              for (int i = 1; i <= 4; ++i)
                  c.push_back(check(QStringLiteral("Baseline Desc %1").arg(i), Rule::NotBlank,
                                    QStringLiteral("Baseline Desc %1 must be entered.").arg(i)));
              for (int i = 1; i <= 4; ++i)
                  c.push_back(check(QStringLiteral("Baseline Length %1").arg(i), Rule::Numeric,
                                    QStringLiteral("Baseline length %1 must be numeric.").arg(i)));
              // The comments box is checked NotBlank, so its initial single blank fails and the
              // planner must type something.
              c.push_back(FieldCheck{QStringLiteral("txtComments"), Rule::NotBlank,
                                     QStringLiteral("The Comments box cannot be blank."),
                                     MessageIcon::Information});
              return c;
          }()),
      mDb(db) {}

void DTAreaModel::confirm() {
    // Without a database, MaxId is left as it was but UpdateArea is still set. If
    // nextDefaultAreaId throws, this call does not set UpdateArea.
    if (mDb)
        MaxId = static_cast<qint16>(std::min(mDb->nextDefaultAreaId(), 32767));
    UpdateArea = true;
}

// The size is read from txtSize, the name box() gave the unlabelled size box. The comments are
// returned as typed, blanks included.
DefaultAreaInput DTAreaModel::areaInput() const {
    DefaultAreaInput a;
    a.areaName = text(QStringLiteral("txtAreaName"));
    a.sizeKm2 = number(QStringLiteral("txtSize"));
    a.accessHours = number(QStringLiteral("txtAccessHours"));
    a.exitHours = number(QStringLiteral("txtExitHours"));
    for (int i = 0; i < 4; ++i) {
        a.baselineDesc[static_cast<std::size_t>(i)] =
            text(QStringLiteral("txtBaselineDesc%1").arg(i + 1));
        a.baselineLength[static_cast<std::size_t>(i)] =
            number(QStringLiteral("txtBaselineLength%1").arg(i + 1));
    }
    a.comments = text(QStringLiteral("txtComments"));
    return a;
}

} // namespace fenmap
