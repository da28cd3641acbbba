// The record dialogs of mission routes and areas as models without widgets.
//
// Each dialog is a set of text boxes laid out in frames (its layout), the checks its OK
// button runs in order, and the public fields the caller reads after the dialog returns.
// A thin Qt form (recordforms.h) builds its widgets from the layout and moves text between
// its boxes and the model; tests and scripts drive the model directly.
//
// Text boxes are named "txt" + their label without blanks, "#" written "No" ("Trail Name"
// -> txtTrailName, "Line #" -> txtLineNo, "POA Eval 1" -> txtPOAEval1); the form gives its
// widgets these names.
//
//   TrailDataModel  "New Trails "            a mission route       ForwardProcess
//   DTDataModel     "Default Route "         a default route       UpdateTrail, MaxId
//   AreaDataModel   "Mission Areas"          a mission area        ProcessContinue
//   DTAreaModel     "Default Route"          a default area       UpdateArea, MaxId
//
// OK runs the checks in order; the first that fails gives its message and icon, and the
// dialog stays open, whatever the check (the default route dialog used to close on most of
// its checks and lose what was typed). Every numeric box the tools store is checked as a
// number before the dialog confirms, so no insert can fail on a typed value afterwards; a
// typed number that could mean two things ("1.250" on a German desktop) is refused with a
// message giving both readings (numbertext.h). A route or area name must fit the 60 bytes
// of the layers' Name column in UTF-8, so that no name is cut when it is stored.
#pragma once

#include "frame/prompts.h"
#include "mission/incidentdb.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace fenmap {

// One text box: its widget name, label, frame caption, initial text, the unit shown after
// it, whether the user can type into it, and its largest length in characters (0: no limit).
struct FieldSpec {
    QString name;
    QString label;
    QString frame;
    QString initial;
    QString unit;
    bool readOnly = false;
    int maxLength = 0;
    bool multiLine = false;
};

// A check of the OK button: the box, what it asks of the text, the message and its icon.
struct FieldCheck {
    // FitsLayerName: at most kLayerNameBytes bytes in UTF-8 (the message gets the count).
    enum class Rule { NotBlank, NotEmpty, Numeric, NumericOrBlank, FitsLayerName };
    QString name;
    Rule rule;
    QString message;
    MessageIcon icon = MessageIcon::Information;
};

// The width of the layers' Name column, in bytes of the UTF-8 the layers are written in.
inline constexpr int kLayerNameBytes = 60;

// The first check that failed.
struct CheckFailure {
    QString field;   // the box to correct
    QString message; // shown with `icon` and an OK button
    MessageIcon icon = MessageIcon::Information;
};

class RecordModel {
public:
    virtual ~RecordModel() = default;

    QString caption() const { return mCaption; }
    const std::vector<FieldSpec>& layout() const { return mLayout; }
    const std::vector<FieldCheck>& checks() const { return mChecks; }

    // The text of a box by widget name; setting an unknown name is ignored.
    QString text(const QString& name) const { return mTexts.value(name); }
    void setText(const QString& name, const QString& value);
    bool hasField(const QString& name) const { return mTexts.contains(name); }

    // The OK button: the first failing check, or nullopt when every check passed and the
    // dialog confirmed (its public fields set; it hides). May throw IncidentDbError where
    // confirming reads the database.
    std::optional<CheckFailure> ok();
    // The Cancel button.
    virtual void cancel() = 0;

protected:
    RecordModel(QString caption, std::vector<FieldSpec> layout, std::vector<FieldCheck> checks);
    // Sets the public fields once every check passed.
    virtual void confirm() = 0;
    // The number of a box: a box the tool fills holds the program's own text (the C
    // locale), a box the planner types is read in the planner's locale (numbertext.h).
    double number(const QString& name) const;
    bool filledByProgram(const QString& name) const;

private:
    QString mCaption;
    std::vector<FieldSpec> mLayout;
    std::vector<FieldCheck> mChecks;
    QMap<QString, QString> mTexts;
};

// "New Trails ": the attributes of a mission route just drawn.
class TrailDataModel : public RecordModel {
public:
    TrailDataModel();
    bool ForwardProcess = false; // true after a valid OK; Cancel leaves it
    void cancel() override {}
    // The values of the ms_trail row; blank hours and length are 0.
    MissionRouteInput routeInput() const;

protected:
    void confirm() override { ForwardProcess = true; }
};

// "Default Route ": the attributes of a default route just drawn.
class DTDataModel : public RecordModel {
public:
    // `db` gives the next default route id on OK (null: MaxId stays 0).
    explicit DTDataModel(IncidentDatabase* db = nullptr);
    bool UpdateTrail = false;
    qint16 MaxId = 0; // the id the next default route would take, read on OK (display only:
                      // the insert allocates the id it stores)
    void cancel() override { UpdateTrail = false; }
    DefaultRouteInput routeInput() const;

protected:
    void confirm() override;

private:
    IncidentDatabase* mDb;
};

// "Mission Areas": the attributes of a mission area just drawn.
class AreaDataModel : public RecordModel {
public:
    AreaDataModel();
    bool ProcessContinue = false;
    void cancel() override {}
    MissionAreaInput areaInput() const;

protected:
    void confirm() override { ProcessContinue = true; }
};

// "Default Route" (sic: the caption of the default area dialog).
class DTAreaModel : public RecordModel {
public:
    explicit DTAreaModel(IncidentDatabase* db = nullptr);
    bool UpdateArea = false;
    qint16 MaxId = 0;
    qint16 GetMaxID() const { return MaxId; }
    void cancel() override { UpdateArea = false; }
    DefaultAreaInput areaInput() const;

protected:
    void confirm() override;

private:
    IncidentDatabase* mDb;
};

// frmTrailName: a one-line name prompt that several tools reuse with their own caption.
// Loading and every activation clear the box; OK hides.
struct TrailNameModel {
    QString caption = QStringLiteral("Name the Trail Created ");
    QString text;
    void activate() { text.clear(); }
};

// frmArea: a choice list with OK and Cancel. `bool1` is true only after OK.
struct AreaChooserModel {
    QString caption = QStringLiteral("Choose Area the Grid Generated for");
    QStringList items;
    int listIndex = -1;
    bool bool1 = false;
    void ok() { bool1 = true; }
    void cancel() {}
};

} // namespace fenmap
