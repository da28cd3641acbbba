// The shading, route buffer and data console dialogs as thin modal Qt forms over their
// models (displaymodels.h). Widget names, for host scripts and tests:
//   frmShadingMA     chkShading ("Shading On"), optValue(0) to optValue(3) ("POA" ... "POS"),
//                    optColor(0) to optColor(2) ("RED", "GREEN", "BLUE"), cmdOK, cmdCancel
//   frmBufferTrails  cboTrails, chkShowBuffer (" Show Buffer"), txtWidth ("Total Buffer
//                    Width", "Km"), cmdBuffer ("Buffer ")
//   frmDataCon       tabs "Assignment CallSigns", "Default Areas", "Default Trails";
//                    chkCall(0..3), shpCall(0..3), cmdColor(0..3), VScrollCall;
//                    chkArea(0..4), VScrollArea; chkTrail(0..4), VScrollTrail
#pragma once

#include "dialogs/displaymodels.h"

#include <QDialog>

#include <array>

class QTabWidget;

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace fenmap {

class frmShadingMA : public QDialog {
    Q_OBJECT
public:
    explicit frmShadingMA(ShadingModel& model, QWidget* parent = nullptr);

private:
    void fromModel();
    ShadingModel& mModel;
    QCheckBox* mShading = nullptr;
    std::array<QRadioButton*, 4> mValue{};
    std::array<QRadioButton*, 3> mColor{};
};

class frmBufferTrails : public QDialog {
    Q_OBJECT
public:
    explicit frmBufferTrails(BufferTrailsModel& model, QWidget* parent = nullptr);
    // Fills the list from the model (UpdateValues).
    void UpdateValues();

private:
    void fromModel();
    BufferTrailsModel& mModel;
    QComboBox* mList = nullptr;
    QCheckBox* mShow = nullptr;
    QLineEdit* mWidth = nullptr;
    QPushButton* mBuffer = nullptr;
};

class frmDataCon : public QDialog {
    Q_OBJECT
public:
    // `messages` shows a failed setup; `colors` answers "Color".
    frmDataCon(DataConModel& model, MessageSink& messages, ColorChooser* colors,
               QWidget* parent = nullptr);
    // Fills the tabs from the model's collections.
    void Setup();
    // A page of the program that embeds the control, after the console's own tabs; the console
    // takes it over.
    void addPage(QWidget* page, const QString& title);

private:
    void fromModel();
    QTabWidget* mTabs = nullptr;
    DataConModel& mModel;
    MessageSink& mMessages;
    ColorChooser* mColors;
    std::array<QCheckBox*, DataConModel::kCallRows> mCallChecks{};
    std::array<QLabel*, DataConModel::kCallRows> mCallSwatches{};
    std::array<QPushButton*, DataConModel::kCallRows> mCallButtons{};
    std::array<QCheckBox*, DataConModel::kRows> mAreaChecks{};
    std::array<QCheckBox*, DataConModel::kRows> mTrailChecks{};
    QScrollBar* mCallScroll = nullptr;
    QScrollBar* mAreaScroll = nullptr;
    QScrollBar* mTrailScroll = nullptr;
    bool mFilling = false;
};

} // namespace fenmap
