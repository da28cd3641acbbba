// The host's side of the search model: Mission > Assignments and tracks..., Mission > Search
// status... (shown, exported as CSV or PDF, printed), Plan > "Areas show ..." (the areas'
// own POA or the model's current POA, PDEN or cumulative POD on the map), and the same for
// scripts (host.createAssignment, host.attachTrack, ...). Everything acts on the control's
// incident database, mission and day; a failure is said in a message box and changes nothing.
#pragma once

#include "host/hostmenus.h"
#include "host/searchlabels.h"
#include "search/assignmentsmodel.h"
#include "search/frmsearchstatus.h"

#include <functional>
#include <optional>

class QWidget;

namespace fenmap {

class HostWindow;
class UserControl1;

// The values a Plan > "Areas show ..." entry chooses; nullopt for another command.
std::optional<AreaValues> areaValuesOf(HostCommand command);

class HostSearch {
public:
    explicit HostSearch(HostWindow& window) : mWindow(window) {}

    // The menu entries.
    void showAssignments();
    void showStatus();
    // The same status as a page of the data console (Plan > Data console...).
    QWidget* statusPage(QWidget* parent);

    AreaValues areaValues() const { return mAreaValues; }
    // Shows the values on the areas of the control's mission; false, with a message, when the
    // search tables cannot be read (the areas keep what they showed).
    bool setAreaValues(AreaValues values);
    // Reads the values again (after a change of sorties, mission or control); nothing for the
    // areas' own values.
    bool refreshAreaValues();

    // Script calls: the same checks and messages as the assignment list's.
    // The id of the assignment created or changed; 0 when refused.
    int saveAssignment(const search::AssignmentFields& fields);
    bool attachTrack(int assignmentId, const QString& path);
    bool setDone(int assignmentId, bool done);
    // Stores the update of a day (all done sorties up to it).
    bool applyUpdate(int dayId);
    bool setRowEstimate(double percent);
    // The status of the control's mission over all done sorties; nullopt after a message.
    std::optional<search::StatusTable> status();

private:
    // Runs `body` on a store of the control's database; false after a message when the
    // database cannot be opened or `body` throws.
    bool withStore(const QString& title, const std::function<void(search::SearchStore&)>& body);
    bool withModel(
        const QString& title,
        const std::function<search::AssignmentsModel::Answer(search::AssignmentsModel&)>& body,
        int* id = nullptr);
    void message(const QString& text, bool ok, const QString& title);
    // The control, when it and the incident database are open; else null, and says so under
    // `title`.
    UserControl1* controlWithIncident(const QString& title);
    SearchStatusPrompts statusPrompts();

    HostWindow& mWindow;
    AreaValues mAreaValues = AreaValues::Design;
};

} // namespace fenmap
