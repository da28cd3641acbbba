// The dialog "Select Map Datum/Projection": a thin form over ProjectorModel. Widgets carry
// their names as objectName (OptCS(0) to OptCS(2), CboCS, LabCSMap, CmdReadPRJ, CmdSetMapCS,
// cmdClose ...).
#pragma once

#include "output/projector/projectormodel.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace fenmap {

class frmPRojector : public QDialog {
    Q_OBJECT
public:
    // Messages and file choices go through the given sinks (the control's).
    frmPRojector(MessageSink& messages, FileChooser& files, QWidget* parent = nullptr);

    ProjectorModel& model() { return mModel; }
    void SetMainMap(MapSurface* map) { mModel.SetMainMap(map); }
    void setMissionStore(ModuleState* state, const QString& folder) {
        mModel.setMissionStore(state, folder);
    }
    void ReportMapCS(const CoordSysPtr& mapCS);
    static QString stripProj(const QString& entry) { return fenmap::stripProj(entry); }

    // Problems met by the mission load of the last CmdSetMapCS (layers not creatable).
    const QStringList& loadProblems() const { return mProblems; }

private:
    void OptCS_Click(int index);
    void CmdReadPRJ_Click();
    void CmdSetMapCS_Click();
    void fromModel();

    ProjectorModel mModel;
    MessageSink& mMessages;
    FileChooser& mFiles;
    std::array<QRadioButton*, 3> mOptCS{};
    QComboBox* mCboCS = nullptr;
    QLabel* mLabCSMap = nullptr;
    QStringList mProblems;
    int mShownOption = -1;
};

} // namespace fenmap
