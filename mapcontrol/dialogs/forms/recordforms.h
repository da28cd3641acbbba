// The record dialogs as thin modal Qt forms over their models (recordmodel.h): TrailData,
// DTData, AreaData, DTArea, the name prompt frmTrailName and the chooser frmArea.
//
// A record form builds one group box per frame and, in it, a label, a text box named after
// the model's box ("txtTrailName") and the unit; read-only boxes show on grey. "OK"
// (cmdOK) copies the boxes into the model and runs its checks: a failed check shows its
// message through the MessageSink and the form stays open with the box focused; when all
// pass the form closes. "Cancel" (cmdCancel) tells the model and closes. Host scripts fill
// the forms with host.onNextDialog by these names.
#pragma once

#include "dialogs/recordmodel.h"

#include <QDialog>
#include <QMap>

#include <exception>

class QComboBox;
class QLineEdit;
class QWidget;

namespace fenmap {

class RecordForm : public QDialog {
    Q_OBJECT
public:
    // The form works on `model` (which outlives it) and shows check failures in `messages`.
    RecordForm(RecordModel& model, MessageSink& messages, const QString& objectName,
               QWidget* parent = nullptr);

    // Runs the form modally; rethrows a database error met by OK (the model's confirmation
    // reads the incident database) after the form closed.
    int execOrThrow();

    // The text box of a model box; null for an unknown name.
    QWidget* box(const QString& name) const { return mBoxes.value(name); }

private:
    void okClicked();
    void toModel();
    RecordModel& mModel;
    MessageSink& mMessages;
    QMap<QString, QWidget*> mBoxes;
    std::exception_ptr mError;
};

// The forms by the names the control has always used.
class TrailData : public RecordForm {
    Q_OBJECT
public:
    TrailData(TrailDataModel& m, MessageSink& s, QWidget* p = nullptr)
        : RecordForm(m, s, QStringLiteral("TrailData"), p) {}
};
class DTData : public RecordForm {
    Q_OBJECT
public:
    DTData(DTDataModel& m, MessageSink& s, QWidget* p = nullptr)
        : RecordForm(m, s, QStringLiteral("DTData"), p) {}
};
class AreaData : public RecordForm {
    Q_OBJECT
public:
    AreaData(AreaDataModel& m, MessageSink& s, QWidget* p = nullptr)
        : RecordForm(m, s, QStringLiteral("AreaData"), p) {}
};
class DTArea : public RecordForm {
    Q_OBJECT
public:
    DTArea(DTAreaModel& m, MessageSink& s, QWidget* p = nullptr)
        : RecordForm(m, s, QStringLiteral("DTArea"), p) {}
};

// The one-line name prompt: the text box Text1 and "OK" (Command1). The box is cleared when
// the form is shown, whatever the caller put there; the caller reads text() afterwards.
class frmTrailName : public QDialog {
    Q_OBJECT
public:
    explicit frmTrailName(QWidget* parent = nullptr);
    QString text() const;
    QLineEdit* Text1() const { return mText1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TrailNameModel mModel;
    QLineEdit* mText1 = nullptr;
};

// The chooser: a drop-down list Combo1 (choice only), "OK" (Command1), "Cancel" (Command2).
class frmArea : public QDialog {
    Q_OBJECT
public:
    explicit frmArea(QWidget* parent = nullptr);
    AreaChooserModel& model() { return mModel; }
    // Fills the list from the model's items (call after filling them).
    void fillList();
    bool bool1() const { return mModel.bool1; }
    int listIndex() const { return mModel.listIndex; }
    QComboBox* Combo1() const { return mCombo; }

private:
    AreaChooserModel mModel;
    QComboBox* mCombo = nullptr;
};

} // namespace fenmap
