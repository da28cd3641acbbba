// frmSearchStatus: the search status of a mission as a table (per area: initial POA, current
// POA, PDEN, each done sortie's POD, cumulative POD, POS; then ROW and the totals, in per cent)
// for the sorties up to a chosen day, exported as CSV (search::statusCsv, full precision),
// printed, or written as a PDF file (the same cells as the page).
#pragma once

#include "search/searchstore.h"

#include <QDialog>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPrinter;
class QSpinBox;
class QCheckBox;
class QTableWidget;

namespace fenmap {

struct SearchStatusPrompts {
    std::function<void(const QString& text, bool ok)> message;
    std::function<std::optional<QString>()> chooseCsvFile; // nullopt when cancelled
    std::function<std::optional<QString>()> choosePdfFile; // nullopt when cancelled
    // Sets up a printer (the print dialog); false when cancelled. Null: Print... is hidden.
    std::function<bool(QPrinter&)> choosePrinter;
};

// The page as printed: its title, the table's cells (search::statusCells) and the overall POS,
// as HTML.
QString searchStatusHtml(const search::StatusTable& table);
// Prints the page on a printer or PDF writer (landscape when many sorties make it wide).
void printSearchStatus(const search::StatusTable& table, QPagedPaintDevice& device);
// Writes the page as a PDF file (".pdf" added when the name has no suffix); false with
// `error` set when the file cannot be written.
bool writeSearchStatusPdf(const search::StatusTable& table, const QString& path, QString& error);

class frmSearchStatus : public QDialog {
    Q_OBJECT
public:
    frmSearchStatus(search::SearchStore& store, int missionId, int dayId,
                    SearchStatusPrompts prompts, QWidget* parent = nullptr);
    const search::StatusTable& table() const { return mTable; }

private:
    void reload();
    void exportCsv();
    void exportPdf();
    void print();

    search::SearchStore& mStore;
    int mMissionId;
    SearchStatusPrompts mPrompts;
    search::StatusTable mTable;
    QTableWidget* mGrid = nullptr;
    QSpinBox* mDay = nullptr;
    QCheckBox* mAllDays = nullptr;
};

// The status for the host's mission and day on its incident database as a page of another
// window (the data console): the table and its exports without the Close button. A database
// that cannot be opened gives a page that says why.
QWidget* searchStatusPage(QWidget* parent, const DatabaseLocation& location, int missionId,
                          int dayId, const SearchStatusPrompts& prompts);

// Opens the status for the host's mission and day on its incident database.
void showSearchStatus(QWidget* parent, const DatabaseLocation& location, int missionId, int dayId,
                      const SearchStatusPrompts& prompts);

} // namespace fenmap
