// frmPrint, "Print the Map": the thin form over PrintModel. Tab 0 prints the map filling the
// page, tab 1 to a ratio scale on the paper (cboPaper, which tab 0 uses too) and in the
// orientation (optScaleLand, optScalePortrait) chosen there. The default printer is used when the
// system has one; "Print to a PDF file" (or no printer at all) asks for a PDF file instead.
#pragma once

#include "output/print/printmodel.h"
#include "output/qtoutputprompts.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace fenmap {

class frmPrint : public QDialog {
    Q_OBJECT
public:
    frmPrint(MessageSink& messages, FileChooser& files, YesNoPrompt& question,
             QWidget* parent = nullptr);
    ~frmPrint() override;

    // See PrintModel::SetMap; the dialog is shown only when it answers true.
    bool SetMap(MapView* map);
    PrintModel& model() { return mModel; }
    void setTitle(const QString& title) { mModel.furniture.title = title; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdPrintNow_Click(int index);
    void fromModel();
    std::unique_ptr<QtPrinterTarget> mSystemPrinter; // null without a default printer
    PdfPrintTarget mPdf;
    PrintModel mModel;
    QTabWidget* mTabs;
    QLabel* mDefaultPrinter;
    QRadioButton* mLand;
    QRadioButton* mPortrait;
    QLabel* mMapUnits;
    QLabel* mIwant;
    QLabel* mOneTo;
    QLineEdit* mRatio;
    QPushButton* mPrintScale;
    QComboBox* mPaper;
    QRadioButton* mScaleLand;
    QRadioButton* mScalePortrait;
    QCheckBox* mToPdf;
};

} // namespace fenmap
