// The mission and day chooser form.
#include "host/frmmissionday.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace fenmap {

// Each list item carries its mission id under Qt::UserRole. The lists and the two spin boxes are
// kept in step by the signals connected below. The opening steps at the end run in a fixed order.
FrmMissionDay::FrmMissionDay(QWidget* parent, QList<MissionSummary> missions, int missionId,
                             int dayId)
    : QDialog(parent), mList(std::move(missions)) {
    setObjectName(QStringLiteral("frmMissionDay"));
    setWindowTitle(QStringLiteral("Mission and day"));
    auto* form = new QFormLayout(this);

    mMissions = new QListWidget(this);
    mMissions->setObjectName(QStringLiteral("lstMissions"));
    for (const MissionSummary& m : mList) {
        auto* item = new QListWidgetItem(missionListText(m), mMissions);
        item->setData(Qt::UserRole, m.id);
    }
    form->addRow(QStringLiteral("Missions of the incident"), mMissions);

    mMissionBox = new QSpinBox(this);
    mMissionBox->setObjectName(QStringLiteral("MissionID"));
    mMissionBox->setRange(0, MissionCatalog::kLargestId);
    form->addRow(QStringLiteral("Mission number"), mMissionBox);

    mName = new QLineEdit(this);
    mName->setObjectName(QStringLiteral("txtMissionName"));
    mName->setMaxLength(MissionCatalog::kNameWidth);
    mName->setPlaceholderText(QStringLiteral("a name for the mission (optional)"));
    form->addRow(QStringLiteral("Mission name"), mName);

    mDays = new QListWidget(this);
    mDays->setObjectName(QStringLiteral("lstDays"));
    form->addRow(QStringLiteral("Days with objects"), mDays);
    mDaysNote = new QLabel(this);
    mDaysNote->setObjectName(QStringLiteral("lblDays"));
    form->addRow(QString(), mDaysNote);

    mDayBox = new QSpinBox(this);
    mDayBox->setObjectName(QStringLiteral("DayID"));
    mDayBox->setRange(0, MissionCatalog::kLargestId);
    form->addRow(QStringLiteral("Day"), mDayBox);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    // Picking a mission sets the number box, whose valueChanged then runs missionChanged. A click
    // and a typed number therefore take the same path.
    connect(mMissions, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item, QListWidgetItem*) {
                if (item)
                    mMissionBox->setValue(item->data(Qt::UserRole).toInt());
            });
    connect(mMissionBox, &QSpinBox::valueChanged, this, &FrmMissionDay::missionChanged);
    // The day list only feeds the day box. Typing a day selects nothing in the list, because the
    // day box has no handler.
    connect(mDays, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item, QListWidgetItem*) {
                if (item)
                    mDayBox->setValue(item->data(Qt::UserRole).toInt());
            });

    // The mission and day the map shows now.
    mDayBox->setValue(dayId);
    {
        // The day box is set first so missionChanged sees it. The mission box is blocked so
        // missionChanged runs once, explicitly: setValue(0) on a box already at 0 would not fire
        // at all.
        const QSignalBlocker block(mMissionBox);
        mMissionBox->setValue(missionId);
    }
    missionChanged(missionId);
    // From here on, a mission change with a day not in its list jumps to the first day with
    // objects.
    mOpening = false;
}

// Linear search; the first match wins. The pointer stays valid because mList is never changed
// after construction.
const MissionSummary* FrmMissionDay::find(int id) const {
    for (const MissionSummary& m : mList)
        if (m.id == id)
            return &m;
    return nullptr;
}

// The name box is overwritten with the summary's name, or cleared for a number not listed, so a
// typed name is lost when the number changes.
void FrmMissionDay::missionChanged(int id) {
    const MissionSummary* m = find(id);
    mName->setText(m ? m->name : QString());
    {
        // Blocked so setting the row does not feed back into the number box. Row -1 leaves nothing
        // selected when the id is not listed.
        const QSignalBlocker block(mMissions);
        mMissions->setCurrentRow(-1);
        for (int row = 0; row < mMissions->count(); ++row)
            if (mMissions->item(row)->data(Qt::UserRole).toInt() == id)
                mMissions->setCurrentRow(row);
    }
    // The day list is rebuilt from the mission's days, each item carrying its day number under
    // Qt::UserRole.
    mDays->clear();
    if (m)
        for (int day : m->days) {
            auto* item = new QListWidgetItem(QStringLiteral("Day %1").arg(day), mDays);
            item->setData(Qt::UserRole, day);
        }
    mDaysNote->setText(mDays->count() == 0
                           ? QStringLiteral("No objects yet: type the day to start on.")
                           : QString());
    // The day stays when the mission has objects on it; otherwise the first day with objects is
    // where a planner opening another mission starts.
    const int day = m ? static_cast<int>(m->days.indexOf(mDayBox->value())) : -1;
    // Example: days {2, 5} with the day box at 3 gives -1. After opening, row 0 is selected and
    // its signal sets the day box to 2. At opening, day 3 stays. A listed day is selected with
    // signals blocked, since the box already holds it.
    if (day >= 0) {
        const QSignalBlocker block(mDays);
        mDays->setCurrentRow(day);
    } else if (mDays->count() > 0 && !mOpening) {
        mDays->setCurrentRow(0);
    }
}

int FrmMissionDay::missionId() const {
    return mMissionBox->value();
}

int FrmMissionDay::dayId() const {
    return mDayBox->value();
}

QString FrmMissionDay::missionName() const {
    return mName->text().trimmed();
}

} // namespace fenmap
