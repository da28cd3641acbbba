// frmSearchStatus: the status table's widgets and its CSV export.
#include "search/frmsearchstatus.h"

#include "gps/gpx.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace fenmap {

namespace {

QString percent(double fraction) {
    return std::isnan(fraction) ? QString() : QString::number(fraction * 100, 'f', 2);
}

} // namespace

frmSearchStatus::frmSearchStatus(search::SearchStore& store, int missionId, int dayId,
                                 SearchStatusPrompts prompts, QWidget* parent)
    : QDialog(parent), mStore(store), mMissionId(missionId), mPrompts(std::move(prompts)) {
    setObjectName(QStringLiteral("frmSearchStatus"));
    setWindowTitle(QStringLiteral("Search status of mission %1").arg(missionId));
    mGrid = new QTableWidget(this);
    mGrid->setObjectName(QStringLiteral("tblStatus"));
    mGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mDay = new QSpinBox(this);
    mDay->setObjectName(QStringLiteral("spnDay"));
    mDay->setRange(0, 32767);
    mDay->setValue(dayId);
    mAllDays = new QCheckBox(QStringLiteral("All days"), this);
    mAllDays->setObjectName(QStringLiteral("chkAllDays"));
    mAllDays->setChecked(true);
    auto* exportButton = new QPushButton(QStringLiteral("Export &CSV..."), this);
    exportButton->setObjectName(QStringLiteral("cmdExportCsv"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Sorties up to day"), this));
    bar->addWidget(mDay);
    bar->addWidget(mAllDays);
    bar->addStretch();
    bar->addWidget(exportButton);
    bar->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mGrid);
    layout->addLayout(bar);
    connect(mDay, &QSpinBox::valueChanged, this, &frmSearchStatus::reload);
    connect(mAllDays, &QCheckBox::toggled, this, &frmSearchStatus::reload);
    connect(exportButton, &QPushButton::clicked, this, &frmSearchStatus::exportCsv);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    reload();
    resize(900, 360);
}

void frmSearchStatus::reload() {
    mDay->setEnabled(!mAllDays->isChecked());
    try {
        mTable = mStore.status(
            mMissionId, mAllDays->isChecked() ? std::nullopt : std::optional<int>(mDay->value()));
    } catch (const search::SearchStoreError& e) {
        if (mPrompts.message)
            mPrompts.message(QString::fromUtf8(e.what()), false);
        return;
    }
    QStringList header{QStringLiteral("Area"), QStringLiteral("Name"), QStringLiteral("POA0 %"),
                       QStringLiteral("POA %"), QStringLiteral("PDEN %/km2")};
    for (const search::Sortie& s : mTable.sorties)
        header << QStringLiteral("POD %1 %").arg(s.name);
    header << QStringLiteral("PODcum %") << QStringLiteral("POS %");
    mGrid->clear();
    mGrid->setColumnCount(int(header.size()));
    mGrid->setHorizontalHeaderLabels(header);
    mGrid->setRowCount(int(mTable.rows.size()) + 1);
    auto set = [this](int r, int c, const QString& text) {
        mGrid->setItem(r, c, new QTableWidgetItem(text));
    };
    int r = 0;
    for (const search::StatusRow& row : mTable.rows) {
        int c = 0;
        set(r, c++, row.areaId ? QString::number(row.areaId) : QStringLiteral("-"));
        set(r, c++, row.name);
        set(r, c++, percent(row.initialPoa));
        set(r, c++, percent(row.currentPoa));
        set(r, c++, percent(row.pdenPerKm2));
        for (double p : row.sortiePods)
            set(r, c++, percent(p));
        set(r, c++, percent(row.podCum));
        set(r, c++, percent(row.pos));
        ++r;
    }
    set(r, 1, QStringLiteral("Total"));
    set(r, 2, percent(mTable.totalInitialPoa));
    set(r, 3, percent(mTable.totalCurrentPoa));
    set(r, int(header.size()) - 1, percent(mTable.overallPos));
}

void frmSearchStatus::exportCsv() {
    const std::optional<QString> path =
        mPrompts.chooseCsvFile ? mPrompts.chooseCsvFile() : std::optional<QString>();
    if (!path)
        return;
    std::string error;
    if (!writeFileWhole(path->toStdString(), search::statusCsv(mTable).toStdString(), error)) {
        if (mPrompts.message)
            mPrompts.message(QString::fromStdString(error), false);
    }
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
    frmSearchStatus form(*store, missionId, dayId, prompts, parent);
    form.exec();
}

} // namespace fenmap
