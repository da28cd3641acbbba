// The waypoint export dialog frmGPSOutput ("Select Route for Output to Waypoint File"),
// modal, over GpsOutputModel, and the "MapRoute" task that shows it and writes the file.
#pragma once

#include "gps/gpsoutputmodel.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace fenmap {

class frmGPSOutput : public QDialog {
    Q_OBJECT
public:
    frmGPSOutput(MessageSink& messages, FileChooser& files, QWidget* parent = nullptr);

    void SetTrails(TrailCollectionPtr trails) { mModel.SetTrails(std::move(trails)); }
    void SetupForm();
    bool ForwardProcess() const { return mModel.ForwardProcess(); }
    GpsOutputModel& model() { return mModel; }

    void Command1_Click(); // browse
    void Command2_Click(); // OK
    void Command3_Click(); // Cancel

private:
    void readWidgets();

    GpsOutputModel mModel;
    MessageSink& mMessages;
    FileChooser& mFiles;
    QComboBox* mCombo1 = nullptr;
    QLineEdit* mText1 = nullptr;
    std::array<QRadioButton*, 4> mOption1{};
};

// The "MapRoute" task: shows frmGPSOutput for colMissionRoutes and, when confirmed, writes
// the route converted from `mapSystem` (null: coordinates as they stand). A failure to write
// shows its cause (waypointFileProblem, error icon); nothing is written then.
void runMapRoute(QWidget* parent, MessageSink& messages, FileChooser& files,
                 const CoordSys* mapSystem);

} // namespace fenmap
