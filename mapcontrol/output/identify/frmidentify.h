// frmIdentify, "Identify Results": the thin form over IdentifyModel. showIdentify() is what
// the Identify tool calls for a click: a new dialog for the map, the search, shown modally.
#pragma once

#include "output/identify/identifymodel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;

namespace fenmap {

class frmIdentify : public QDialog {
    Q_OBJECT
public:
    explicit frmIdentify(QWidget* parent = nullptr);
    void SetMap(MapView* map) { mModel.SetMap(map); }
    void Identify(double x, double y);
    void Identify_list();
    const IdentifyModel& model() const { return mModel; }

private:
    void fromModel();
    IdentifyModel mModel;
    QLabel* mLocation;
    QLabel* mFeatFound;
    QComboBox* mIdList;
    QListWidget* mFeatList;
    QLabel* mTheme;
    QLabel* mShapeType;
    bool mFilling = false;
};

// Identify at the window position (x, y) of the map: a new frmIdentify, shown modally.
void showIdentify(MapView& map, double x, double y, QWidget* parent);

} // namespace fenmap
