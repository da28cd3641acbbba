// frmAssignments: the host's list of call assignments for the search model. A table of the
// mission's assignments (name, area, searcher, sweep width, responsive and computed POD, track
// length inside the area, day, done) with the fields of one assignment below it, and the
// buttons New, Save, Attach track..., Done / Not done, Remove and Close. Everything it checks
// and every message comes from search::AssignmentsModel; the form moves texts and shows them.
#pragma once

#include "search/assignmentsmodel.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace fenmap {

// How the form reaches its host: a message box (ok false for a warning) and the file chooser
// of a returned track (nullopt when cancelled).
struct AssignmentsPrompts {
    std::function<void(const QString& text, bool ok)> message;
    std::function<std::optional<QString>()> chooseTrack;
};

class frmAssignments : public QDialog {
    Q_OBJECT
public:
    frmAssignments(search::AssignmentsModel& model, AssignmentsPrompts prompts,
                   QWidget* parent = nullptr);

private:
    void reload();
    void showSelected();
    int selectedId() const;
    void save();
    void attach();
    void toggleDone();
    void removeSelected();
    void answer(const search::AssignmentsModel::Answer& a);

    search::AssignmentsModel& mModel;
    AssignmentsPrompts mPrompts;
    QTableWidget* mTable = nullptr;
    QLineEdit* mId = nullptr;
    QLineEdit* mName = nullptr;
    QComboBox* mArea = nullptr;
    QLineEdit* mSearcher = nullptr;
    QLineEdit* mSweepWidth = nullptr;
    QLineEdit* mPod = nullptr;
};

// Opens the list for the host's mission and day on its incident database; a database that
// cannot be opened gets a message instead.
void showAssignments(QWidget* parent, const DatabaseLocation& location, int missionId, int dayId,
                     const QString& gisDataFolder, const AssignmentsPrompts& prompts);

} // namespace fenmap
