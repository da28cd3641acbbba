// "Mission and day...": the missions of the incident (number and the planner's name) and the
// days that have objects for the one chosen; the number and day can also be typed for a
// mission or day that has no objects yet, and the name given or changed. A thin form over the
// lists MissionCatalog makes; the host applies the answer.
#pragma once

#include "host/missioncatalog.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace fenmap {

class FrmMissionDay : public QDialog {
    Q_OBJECT
public:
    FrmMissionDay(QWidget* parent, QList<MissionSummary> missions, int missionId, int dayId);

    int missionId() const;
    int dayId() const;
    // The name in the box, trimmed (empty: no name).
    QString missionName() const;

    QListWidget* lstMissions() const { return mMissions; }
    QListWidget* lstDays() const { return mDays; }

private:
    void missionChanged(int id);
    const MissionSummary* find(int id) const;

    QList<MissionSummary> mList;
    QListWidget* mMissions = nullptr;
    QListWidget* mDays = nullptr;
    QSpinBox* mMissionBox = nullptr;
    QSpinBox* mDayBox = nullptr;
    QLineEdit* mName = nullptr;
    QLabel* mDaysNote = nullptr;
    bool mOpening = true; // the day shown at opening stays, with objects or without
};

} // namespace fenmap
