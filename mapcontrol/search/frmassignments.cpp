// frmAssignments: widgets of the assignment list; the model decides.
#include "search/frmassignments.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace fenmap {

namespace {

const QString kCaption = QStringLiteral("Assignments and tracks");

// Turns a fraction into a percentage with one decimal, so 0.423 gives "42.3"; NaN gives a blank
// cell.
QString percentText(double fraction) {
    return std::isnan(fraction) ? QString() : QString::number(fraction * 100, 'f', 1);
}

// The button is parented to the dialog, so Qt deletes it with the dialog; the object name comes
// from a Latin-1 literal.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// The area combo is filled once here, so areas added later appear only when the dialog is
// reopened. The widgets are connected before reload() fills the table.
frmAssignments::frmAssignments(search::AssignmentsModel& model, AssignmentsPrompts prompts,
                               QWidget* parent)
    : QDialog(parent), mModel(model), mPrompts(std::move(prompts)) {
    setObjectName(QStringLiteral("frmAssignments"));
    setWindowTitle(kCaption);
    // The nine columns must match, in order, the nine cells built in reload().
    mTable = new QTableWidget(0, 9, this);
    mTable->setObjectName(QStringLiteral("tblAssignments"));
    mTable->setHorizontalHeaderLabels(
        {QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Area"),
         QStringLiteral("Searcher"), QStringLiteral("W m"), QStringLiteral("POD typed %"),
         QStringLiteral("POD computed %"), QStringLiteral("L in area m"), QStringLiteral("Done")});
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table is read-only; changes go through the form and Save.
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->horizontalHeader()->setStretchLastSection(true);

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    mId = edit("txtId");
    // The id is filled from a selection or from a successful Save and cleared by New; save() sends
    // it to the model as text.
    mId->setReadOnly(true);
    mName = edit("txtName");
    mArea = new QComboBox(this);
    mArea->setObjectName(QStringLiteral("cboArea"));
    mSearcher = edit("txtSearcher");
    mSweepWidth = edit("txtSweepWidth");
    mPod = edit("txtPOD");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Assignment"), mId);
    form->addRow(QStringLiteral("Name"), mName);
    form->addRow(QStringLiteral("Area"), mArea);
    form->addRow(QStringLiteral("Searcher type"), mSearcher);
    form->addRow(QStringLiteral("Sweep width (m)"), mSweepWidth);
    form->addRow(QStringLiteral("Responsive POD (%, blank if none)"), mPod);

    auto* buttons = new QHBoxLayout;
    QPushButton* newButton = button(this, "cmdNew", QStringLiteral("&New"));
    QPushButton* saveButton = button(this, "cmdSave", QStringLiteral("&Save"));
    QPushButton* attachButton = button(this, "cmdAttach", QStringLiteral("&Attach track..."));
    QPushButton* doneButton = button(this, "cmdDone", QStringLiteral("&Done / not done"));
    QPushButton* removeButton = button(this, "cmdRemove", QStringLiteral("&Remove"));
    QPushButton* closeButton = button(this, "cmdClose", QStringLiteral("&Close"));
    for (QPushButton* b :
         {newButton, saveButton, attachButton, doneButton, removeButton, closeButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mTable);
    layout->addLayout(form);
    layout->addLayout(buttons);

    for (const search::SearchArea& a : mModel.areas())
        mArea->addItem(QStringLiteral("%1 %2").arg(a.id).arg(a.name), a.id);
    connect(mTable, &QTableWidget::itemSelectionChanged, this, &frmAssignments::showSelected);
    // New clears the selection and the text fields but leaves the area combo on its current entry.
    connect(newButton, &QPushButton::clicked, this, [this] {
        mTable->clearSelection();
        for (QLineEdit* e : {mId, mName, mSearcher, mSweepWidth, mPod})
            e->clear();
    });
    connect(saveButton, &QPushButton::clicked, this, &frmAssignments::save);
    connect(attachButton, &QPushButton::clicked, this, &frmAssignments::attach);
    connect(doneButton, &QPushButton::clicked, this, &frmAssignments::toggleDone);
    connect(removeButton, &QPushButton::clicked, this, &frmAssignments::removeSelected);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    reload();
    resize(820, 480);
}

// Rebuilds every row from the model. Selecting the kept id again fires itemSelectionChanged, so
// showSelected refills the form.
void frmAssignments::reload() {
    // The id is read before setRowCount, which may change the selection.
    const int keep = selectedId();
    const QList<search::Sortie> rows = mModel.rows();
    mTable->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const search::Sortie& s = rows[r];
        const QStringList cells{
            QString::number(s.id),
            s.name,
            QString::number(s.areaId),
            s.searcher,
            QString::number(s.sweepWidthM),
            s.podResponsive ? percentText(*s.podResponsive) : QString(),
            percentText(s.podComputed),
            std::isnan(s.trackInsideM) ? QString() : QString::number(s.trackInsideM, 'f', 0),
            s.done ? QStringLiteral("done") : QString()};
        for (int c = 0; c < cells.size(); ++c)
            mTable->setItem(r, c, new QTableWidgetItem(cells[c]));
        if (s.id == keep)
            mTable->selectRow(r);
    }
}

// Reads the id from column 0 of the first selected row. 0 stands for no selection, and attach and
// remove treat it as nothing chosen.
int frmAssignments::selectedId() const {
    const QList<QTableWidgetItem*> items = mTable->selectedItems();
    if (items.isEmpty())
        return 0;
    const QTableWidgetItem* id = mTable->item(items.front()->row(), 0);
    return id ? id->text().toInt() : 0;
}

void frmAssignments::showSelected() {
    const int id = selectedId();
    for (const search::Sortie& s : mModel.rows())
        if (s.id == id) {
            mId->setText(QString::number(s.id));
            mName->setText(s.name);
            // findData gives -1 when the area is not in the combo, which leaves no current item;
            // save then sends a blank area id.
            mArea->setCurrentIndex(mArea->findData(s.areaId));
            mSearcher->setText(s.searcher);
            mSweepWidth->setText(QString::number(s.sweepWidthM));
            // The form shows the percentage without fixed decimals, so 0.5 becomes "50".
            mPod->setText(s.podResponsive ? QString::number(*s.podResponsive * 100) : QString());
        }
}

// A message is shown only when it is non-empty and a prompt is set; the table is reloaded on every
// answer.
void frmAssignments::answer(const search::AssignmentsModel::Answer& a) {
    if (!a.message.isEmpty() && mPrompts.message)
        mPrompts.message(a.message, a.ok);
    reload();
}

// Passes the form's raw text to the model, which parses and checks it. On success the returned id
// is written into the form.
void frmAssignments::save() {
    search::AssignmentFields f;
    f.id = mId->text();
    f.name = mName->text();
    f.areaId = mArea->currentIndex() >= 0 ? mArea->currentData().toString() : QString();
    f.searcher = mSearcher->text();
    f.sweepWidthM = mSweepWidth->text();
    f.podPercent = mPod->text();
    const auto a = mModel.save(f);
    if (a.ok)
        mId->setText(QString::number(a.id));
    answer(a);
}

// Requires a selected assignment. A missing chooseTrack prompt, or an empty result from it, ends
// the call without any change.
void frmAssignments::attach() {
    const int id = selectedId();
    if (!id) {
        if (mPrompts.message)
            mPrompts.message(QStringLiteral("Choose the assignment the track belongs to."), false);
        return;
    }
    const std::optional<QString> path =
        mPrompts.chooseTrack ? mPrompts.chooseTrack() : std::optional<QString>();
    if (path)
        answer(mModel.attachTrack(id, *path));
}

// Sends the opposite of the done state held in the model. If the selected id is not among the
// rows, nothing happens.
void frmAssignments::toggleDone() {
    const int id = selectedId();
    for (const search::Sortie& s : mModel.rows())
        if (s.id == id) {
            answer(mModel.setDone(id, !s.done));
            return;
        }
}

void frmAssignments::removeSelected() {
    // Removes the selected assignment straight away, with no confirmation step here; an id of 0
    // does nothing.
    if (const int id = selectedId())
        answer(mModel.remove(id));
}

// If the store cannot be opened, the error goes to the message prompt and no dialog is shown.
void showAssignments(QWidget* parent, const DatabaseLocation& location, int missionId, int dayId,
                     const QString& gisDataFolder, const AssignmentsPrompts& prompts) {
    std::unique_ptr<search::SearchStore> store;
    try {
        store = search::SearchStore::open(location);
    } catch (const search::SearchStoreError& e) {
        if (prompts.message)
            prompts.message(QString::fromUtf8(e.what()), false);
        return;
    }
    // The store, the model and the form all live on this stack frame during the modal exec(); the
    // model holds the store and the form holds the model, by reference.
    search::AssignmentsModel model(*store, missionId, dayId, gisDataFolder);
    frmAssignments form(model, prompts, parent);
    form.exec();
}

} // namespace fenmap
