// The host's search commands, dialogs and script calls.
#include "host/hostsearch.h"

#include "host/hostwindow.h"
#include "mission/incidentdb.h"
#include "mission/modulestate.h"
#include "search/frmassignments.h"
#include "search/frmsearchstatus.h"

#include <QPrintDialog>
#include <QPrinter>

namespace fenmap {

namespace {

// The titles head the message boxes of each group of calls: the assignment calls, the status
// calls, and the status read for the areas.
const QString kAssignmentsTitle = QStringLiteral("Assignments and tracks");
const QString kStatusTitle = QStringLiteral("Search status");
const QString kAreasTitle = QStringLiteral("Areas");

} // namespace

// Only the four Plan > "Areas show ..." commands map to values; runCommand dereferences the result
// for exactly those four cases, and buildMenus relies on nullopt to leave every other entry
// uncheckable.
std::optional<AreaValues> areaValuesOf(HostCommand command) {
    switch (command) {
    case HostCommand::AreasDesignPoa:
        return AreaValues::Design;
    case HostCommand::AreasCurrentPoa:
        return AreaValues::CurrentPoa;
    case HostCommand::AreasPden:
        return AreaValues::Pden;
    case HostCommand::AreasCumulativePod:
        return AreaValues::CumulativePod;
    default:
        return std::nullopt;
    }
}

// An empty text shows nothing, so a model answer without a message passes silently; ok picks the
// information icon and failure the warning icon.
void HostSearch::message(const QString& text, bool ok, const QString& title) {
    if (!text.isEmpty())
        mWindow.services().showMessage(text, ok ? MessageIcon::Information : MessageIcon::Warning,
                                       title);
}

// Both the control and an open incident connection are required, because every search call opens
// the store at that connection's location and uses the control's mission and day.
UserControl1* HostSearch::controlWithIncident(const QString& title) {
    UserControl1* control = mWindow.control();
    if (!control || !moduleState().IncidentConnection) {
        message(QStringLiteral("The incident database is not open."), false, title);
        return nullptr;
    }
    return control;
}

// A store is opened afresh for each call and released when the unique_ptr leaves scope, whether
// body returns or throws. Only SearchStoreError is caught and reported; false means body did not
// complete.
bool HostSearch::withStore(const QString& title,
                           const std::function<void(search::SearchStore&)>& body) {
    if (!controlWithIncident(title)) {
        return false;
    }
    try {
        const std::unique_ptr<search::SearchStore> store =
            search::SearchStore::open(moduleState().IncidentConnection->location());
        body(*store);
        return true;
    } catch (const search::SearchStoreError& e) {
        message(QString::fromUtf8(e.what()), false, title);
        return false;
    }
}

// withStore has already checked the control, so control is non-null inside the lambda. ok stays
// false and id stays untouched when the store cannot be opened; once the model answers, id gets
// its id on success and 0 on refusal. Only an accepted change refreshes the areas.
bool HostSearch::withModel(
    const QString& title,
    const std::function<search::AssignmentsModel::Answer(search::AssignmentsModel&)>& body,
    int* id) {
    bool ok = false;
    withStore(title, [&](search::SearchStore& store) {
        UserControl1* control = mWindow.control();
        search::AssignmentsModel model(store, control->MissionID(), control->DayID(),
                                       control->gisDataFolder());
        const search::AssignmentsModel::Answer answer = body(model);
        message(answer.message, answer.ok, title);
        ok = answer.ok;
        if (id)
            *id = answer.ok ? answer.id : 0;
    });
    if (ok)
        refreshAreaValues();
    return ok;
}

// The dialog gets two callbacks: messages under the assignments title, and the track file prompt,
// which goes through the host services so a script can queue the file.
void HostSearch::showAssignments() {
    UserControl1* control = controlWithIncident(kAssignmentsTitle);
    if (!control) {
        return;
    }
    fenmap::showAssignments(
        &mWindow, moduleState().IncidentConnection->location(), control->MissionID(),
        control->DayID(), control->gisDataFolder(),
        {[this](const QString& text, bool ok) { message(text, ok, kAssignmentsTitle); },
         [this] {
             return mWindow.services().openFile(
                 QStringLiteral("Attach a returned track"),
                 QStringLiteral("Tracks (*.gpx;*.nmea;*.log;*.txt)|*.gpx;*.nmea;*.log;"
                                "*.txt|All files (*.*)|*.*"),
                 QString());
         }});
    // Sorties done, changed or removed there show on the areas at once.
    refreshAreaValues();
}

// Every prompt goes through the host services, so queued script answers serve the CSV and PDF
// choices just as the Qt dialogs serve them interactively.
SearchStatusPrompts HostSearch::statusPrompts() {
    SearchStatusPrompts prompts;
    prompts.message = [this](const QString& text, bool ok) { message(text, ok, kStatusTitle); };
    prompts.chooseCsvFile = [this] {
        return mWindow.services().saveFile(QStringLiteral("Export the search status"),
                                           QStringLiteral("CSV files (*.csv)|*.csv"), QString());
    };
    prompts.choosePdfFile = [this] {
        return mWindow.services().saveFile(QStringLiteral("Save the search status as PDF"),
                                           QStringLiteral("PDF files (*.pdf)|*.pdf"), QString());
    };
    // A scripted run has no one to choose a printer: it writes PDF files only.
    if (!mWindow.services().scripted())
        prompts.choosePrinter = [this](QPrinter& printer) {
            QPrintDialog dialog(&printer, &mWindow);
            return dialog.exec() == QDialog::Accepted;
        };
    return prompts;
}

void HostSearch::showStatus() {
    UserControl1* control = controlWithIncident(kStatusTitle);
    if (!control) {
        return;
    }
    showSearchStatus(&mWindow, moduleState().IncidentConnection->location(), control->MissionID(),
                     control->DayID(), statusPrompts());
}

// Unlike showStatus, a missing control or database gives null here with no message box, and the
// console goes without the page.
QWidget* HostSearch::statusPage(QWidget* parent) {
    UserControl1* control = mWindow.control();
    if (!control || !moduleState().IncidentConnection)
        return nullptr;
    return searchStatusPage(parent, moduleState().IncidentConnection->location(),
                            control->MissionID(), control->DayID(), statusPrompts());
}

// The previous choice comes back when the read fails, so areaValues() keeps naming what the areas
// actually show and the menu check mark stays right.
bool HostSearch::setAreaValues(AreaValues values) {
    const AreaValues before = mAreaValues;
    mAreaValues = values;
    if (refreshAreaValues())
        return true;
    mAreaValues = before;
    return false;
}

// Design needs no store: it clears the display, calling setAreaDisplay only when something is
// shown. The other values read the mission's status table, and a failed read leaves the display as
// it was.
bool HostSearch::refreshAreaValues() {
    UserControl1* control = mWindow.control();
    if (!control)
        return false;
    if (mAreaValues == AreaValues::Design) {
        if (!control->areaDisplay().empty())
            control->setAreaDisplay({});
        return true;
    }
    const std::optional<search::StatusTable> table = status();
    if (!table)
        return false;
    control->setAreaDisplay(searchAreaDisplay(*table, mAreaValues));
    return true;
}

// id stays 0 when the store cannot be opened, because withModel writes it only after the model has
// answered.
int HostSearch::saveAssignment(const search::AssignmentFields& fields) {
    int id = 0;
    withModel(
        kAssignmentsTitle, [&](search::AssignmentsModel& m) { return m.save(fields); }, &id);
    return id;
}

bool HostSearch::attachTrack(int assignmentId, const QString& path) {
    return withModel(kAssignmentsTitle, [&](search::AssignmentsModel& m) {
        return m.attachTrack(assignmentId, path);
    });
}

bool HostSearch::setDone(int assignmentId, bool done) {
    return withModel(kAssignmentsTitle,
                     [&](search::AssignmentsModel& m) { return m.setDone(assignmentId, done); });
}

// Without a control, missionId is 0, but withStore then refuses with a message before body runs,
// so no update is stored for mission 0.
bool HostSearch::applyUpdate(int dayId) {
    const int missionId = mWindow.control() ? mWindow.control()->MissionID() : 0;
    const bool ok = withStore(
        kStatusTitle, [&](search::SearchStore& store) { store.applyUpdate(missionId, dayId); });
    if (ok)
        refreshAreaValues();
    return ok;
}

// As in applyUpdate, the mission read here only reaches the store when a control exists.
bool HostSearch::setRowEstimate(double percent) {
    const int missionId = mWindow.control() ? mWindow.control()->MissionID() : 0;
    const bool ok = withStore(kStatusTitle, [&](search::SearchStore& store) {
        store.setRowEstimatePercent(missionId, percent);
    });
    if (ok)
        refreshAreaValues();
    return ok;
}

// table stays nullopt when withStore fails, so a nullopt result comes from a failed open or read
// that withStore has handled under the areas title.
std::optional<search::StatusTable> HostSearch::status() {
    std::optional<search::StatusTable> table;
    const int missionId = mWindow.control() ? mWindow.control()->MissionID() : 0;
    withStore(kAreasTitle, [&](search::SearchStore& store) { table = store.status(missionId); });
    return table;
}

} // namespace fenmap
