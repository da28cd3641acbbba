// frmSearchStatus: the search status of a mission as a table (per area: initial POA, current
// POA, PDEN, each done sortie's POD, cumulative POD, POS; then ROW and the totals, in per cent)
// for the sorties up to a chosen day, exported as CSV (search::statusCsv, full precision).
#pragma once

#include "search/searchstore.h"

#include <QDialog>

#include <functional>
#include <optional>

class QSpinBox;
class QCheckBox;
class QTableWidget;

namespace fenmap {

struct SearchStatusPrompts {
    std::function<void(const QString& text, bool ok)> message;
    std::function<std::optional<QString>()> chooseCsvFile; // nullopt when cancelled
};

class frmSearchStatus : public QDialog {
    Q_OBJECT
public:
    frmSearchStatus(search::SearchStore& store, int missionId, int dayId,
                    SearchStatusPrompts prompts, QWidget* parent = nullptr);
    const search::StatusTable& table() const { return mTable; }

private:
    void reload();
    void exportCsv();

    search::SearchStore& mStore;
    int mMissionId;
    SearchStatusPrompts mPrompts;
    search::StatusTable mTable;
    QTableWidget* mGrid = nullptr;
    QSpinBox* mDay = nullptr;
    QCheckBox* mAllDays = nullptr;
};

// Opens the status for the host's mission and day on its incident database.
void showSearchStatus(QWidget* parent, const DatabaseLocation& location, int missionId, int dayId,
                      const SearchStatusPrompts& prompts);

} // namespace fenmap
