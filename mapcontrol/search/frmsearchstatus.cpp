// frmSearchStatus: the status table's widgets, its CSV export and its print.
#include "search/frmsearchstatus.h"

#include "gps/gpx.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace fenmap {

// Builds the printed page from the same cells the grid and statusText use, so print, screen and
// text export show one table. The title and every cell are HTML-escaped, so an area or assignment
// name containing < or & prints exactly as written.
QString searchStatusHtml(const search::StatusTable& table) {
    const std::vector<QStringList> cells = search::statusCells(table);
    QString html = QStringLiteral("<html><body><h3>Search status: %1</h3>"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">")
                       .arg(search::statusTitle(table).toHtmlEscaped());
    for (std::size_t r = 0; r < cells.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < cells[r].size(); ++c) {
            const QString tag = r == 0 ? QStringLiteral("th") : QStringLiteral("td");
            // The header row and the Name column stay left-aligned. Every number column is
            // right-aligned so its two decimals line up; for example, a data cell in column 3 gets
            // align right.
            const QString align = c == 1 || r == 0 ? QString() : QStringLiteral(" align=\"right\"");
            html += QStringLiteral("<%1%2>%3</%1>").arg(tag, align, cells[r][c].toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    // statusText ends with the overall POS line and then a newline, so splitting on newlines
    // leaves an empty last section. That makes the POS line the second-to-last section, which
    // section(-2, -2) picks out, for example Overall POS 42.00 %.
    const QString overall = search::statusText(table).section(QLatin1Char('\n'), -2, -2);
    html += QStringLiteral("</table><p>%1</p></body></html>").arg(overall.toHtmlEscaped());
    return html;
}

void printSearchStatus(const search::StatusTable& table, QPagedPaintDevice& device) {
    // Area, name, five values and a column per sortie: past eight sorties the page turns.
    const bool wide = table.sorties.size() > 8;
    // The orientation is set on the device before print, so the document is laid out on the turned
    // page.
    device.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
    QTextDocument document;
    // The font is set before setHtml so the table is laid out at this size, since the HTML gives
    // no font of its own.
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 9));
    document.setHtml(searchStatusHtml(table));
    document.print(&device);
}

bool writeSearchStatusPdf(const search::StatusTable& table, const QString& path, QString& error) {
    QString file = path;
    // Example: status becomes status.pdf, while report.PDF and notes.txt keep their names.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    {
        // QPdfWriter only finds out at the first page that its file cannot be written.
        QFile probe(file);
        // Opening for writing creates or empties the file, and the enclosing braces close it again
        // before QPdfWriter opens the same path.
        if (!probe.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("The PDF file %1 cannot be written: %2")
                        .arg(QDir::toNativeSeparators(file), probe.errorString());
            return false;
        }
    }
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(QStringLiteral("Search status: %1").arg(search::statusTitle(table)));
    writer.setCreator(QStringLiteral("fenmap"));
    printSearchStatus(table, writer);
    return true;
}

frmSearchStatus::frmSearchStatus(search::SearchStore& store, int missionId, int dayId,
                                 SearchStatusPrompts prompts, QWidget* parent)
    : QDialog(parent), mStore(store), mMissionId(missionId), mPrompts(std::move(prompts)) {
    // The object names let searchStatusPage find the Close button by name and hide it.
    setObjectName(QStringLiteral("frmSearchStatus"));
    setWindowTitle(QStringLiteral("Search status of mission %1").arg(missionId));
    mGrid = new QTableWidget(this);
    mGrid->setObjectName(QStringLiteral("tblStatus"));
    mGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mDay = new QSpinBox(this);
    mDay->setObjectName(QStringLiteral("spnDay"));
    mDay->setRange(0, 32767);
    // The value is set before any signal is connected, so this does not run reload while mAllDays
    // is still null. The first reload comes at the end of the constructor.
    mDay->setValue(dayId);
    mAllDays = new QCheckBox(QStringLiteral("All days"), this);
    mAllDays->setObjectName(QStringLiteral("chkAllDays"));
    // All days starts checked, so the spin box starts disabled and the first table counts every
    // done sortie, whatever dayId was passed.
    mAllDays->setChecked(true);
    auto* exportButton = new QPushButton(QStringLiteral("Export &CSV..."), this);
    exportButton->setObjectName(QStringLiteral("cmdExportCsv"));
    auto* pdfButton = new QPushButton(QStringLiteral("Export P&DF..."), this);
    pdfButton->setObjectName(QStringLiteral("cmdExportPdf"));
    auto* printButton = new QPushButton(QStringLiteral("&Print..."), this);
    printButton->setObjectName(QStringLiteral("cmdPrint"));
    printButton->setVisible(bool(mPrompts.choosePrinter));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Sorties up to day"), this));
    bar->addWidget(mDay);
    bar->addWidget(mAllDays);
    bar->addStretch();
    bar->addWidget(exportButton);
    bar->addWidget(pdfButton);
    bar->addWidget(printButton);
    bar->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mGrid);
    layout->addLayout(bar);
    // Each change of the day or the checkbox runs one full status computation on the store.
    connect(mDay, &QSpinBox::valueChanged, this, &frmSearchStatus::reload);
    connect(mAllDays, &QCheckBox::toggled, this, &frmSearchStatus::reload);
    connect(exportButton, &QPushButton::clicked, this, &frmSearchStatus::exportCsv);
    connect(pdfButton, &QPushButton::clicked, this, &frmSearchStatus::exportPdf);
    connect(printButton, &QPushButton::clicked, this, &frmSearchStatus::print);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    reload();
    resize(900, 360);
}

void frmSearchStatus::reload() {
    // The day only matters when All days is off, so the spin box is greyed out otherwise.
    mDay->setEnabled(!mAllDays->isChecked());
    try {
        mTable = mStore.status(
            mMissionId, mAllDays->isChecked() ? std::nullopt : std::optional<int>(mDay->value()));
    } catch (const search::SearchStoreError& e) {
        // On a store error the message goes to the host and both the previous table and the grid
        // stay as they were, so exports and print keep using the last table that loaded.
        if (mPrompts.message)
            mPrompts.message(QString::fromUtf8(e.what()), false);
        return;
    }
    // statusCells always begins with the header line, so front() has an element. The grid rows are
    // the remaining lines: the areas, ROW and the Total line.
    const std::vector<QStringList> cells = search::statusCells(mTable);
    mGrid->clear();
    mGrid->setColumnCount(int(cells.front().size()));
    mGrid->setHorizontalHeaderLabels(cells.front());
    mGrid->setRowCount(int(cells.size()) - 1);
    // Empty strings get no item at all; these come from NaN values and the blanks of the Total
    // line.
    for (std::size_t r = 1; r < cells.size(); ++r)
        for (int c = 0; c < cells[r].size(); ++c)
            if (!cells[r][c].isEmpty())
                mGrid->setItem(int(r) - 1, c, new QTableWidgetItem(cells[r][c]));
}

void frmSearchStatus::exportCsv() {
    // A missing chooser counts as cancelled, so nothing is written and no message is shown.
    const std::optional<QString> path =
        mPrompts.chooseCsvFile ? mPrompts.chooseCsvFile() : std::optional<QString>();
    if (!path)
        return;
    std::string error;
    // The CSV holds the last loaded table as fractions at full precision, not the per-cent strings
    // shown in the grid.
    if (!writeFileWhole(path->toStdString(), search::statusCsv(mTable).toStdString(), error)) {
        if (mPrompts.message)
            mPrompts.message(QString::fromStdString(error), false);
    }
}

void frmSearchStatus::exportPdf() {
    const std::optional<QString> path =
        mPrompts.choosePdfFile ? mPrompts.choosePdfFile() : std::optional<QString>();
    if (!path)
        return;
    QString error;
    if (!writeSearchStatusPdf(mTable, *path, error) && mPrompts.message)
        mPrompts.message(error, false);
}

void frmSearchStatus::print() {
    QPrinter printer(QPrinter::HighResolution);
    // The document name is set before the chooser runs, so the print dialog already sees the
    // title. When choosePrinter is missing or returns false, nothing is printed.
    printer.setDocName(QStringLiteral("Search status: %1").arg(search::statusTitle(mTable)));
    if (!mPrompts.choosePrinter || !mPrompts.choosePrinter(printer))
        return;
    printSearchStatus(mTable, printer);
}

namespace {

// Holds the store the embedded page reads for as long as the page lives.
class SearchStatusHolder : public QWidget {
public:
    SearchStatusHolder(std::unique_ptr<search::SearchStore> store, QWidget* parent)
        : QWidget(parent), mStore(std::move(store)) {}
    search::SearchStore& store() { return *mStore; }

private:
    std::unique_ptr<search::SearchStore> mStore;
};

} // namespace

QWidget* searchStatusPage(QWidget* parent, const DatabaseLocation& location, int missionId,
                          int dayId, const SearchStatusPrompts& prompts) {
    std::unique_ptr<search::SearchStore> store;
    try {
        store = search::SearchStore::open(location);
    } catch (const search::SearchStoreError& e) {
        // On failure the page is a word-wrapped label carrying the error text, so the host still
        // gets a widget to place.
        auto* label = new QLabel(QString::fromUtf8(e.what()), parent);
        label->setWordWrap(true);
        return label;
    }
    // The store moves into the holder. The form gets a reference to it and is made the holder's
    // child, so both go away together with the page.
    auto* holder = new SearchStatusHolder(std::move(store), parent);
    holder->setObjectName(QStringLiteral("pageSearchStatus"));
    auto* form = new frmSearchStatus(holder->store(), missionId, dayId, prompts, holder);
    // Qt::Widget drops the dialog's window flags, so the form draws inside the holder instead of
    // opening as its own window.
    form->setWindowFlags(Qt::Widget);
    if (auto* close = form->findChild<QPushButton*>(QStringLiteral("cmdClose")))
        close->hide();
    auto* layout = new QVBoxLayout(holder);
    // Zero margins let the embedded form fill the host's page edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    return holder;
}

void showSearchStatus(QWidget* parent, const DatabaseLocation& location, int missionId, int dayId,
                      const SearchStatusPrompts& prompts) {
    std::unique_ptr<search::SearchStore> store;
    try {
        store = search::SearchStore::open(location);
    } catch (const search::SearchStoreError& e) {
        if (prompts.message)
            prompts.message(QString::fromUtf8(e.what()), false);
        return;
    }
    // The store lives on the stack until exec returns, which covers the whole time the modal form
    // uses it.
    frmSearchStatus form(*store, missionId, dayId, prompts, parent);
    form.exec();
}

} // namespace fenmap
