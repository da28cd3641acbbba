// frmExportMap, "Export Map Image": the file name, the scale factor (1 to 10) with the
// approximate size, and Save, which runs exportGeoImage on MapArea; a failure is reported
// and the dialog stays open with the path as typed.
#pragma once

#include "frame/prompts.h"
#include "output/export/exportgeoimage.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QSpinBox;

namespace fenmap {

class frmExportMap : public QDialog {
    Q_OBJECT
public:
    frmExportMap(MessageSink& messages, FileChooser& files, QWidget* parent = nullptr);

    MapView* MapArea = nullptr; // the map to export, set before the dialog is shown
    // The result of the last Save.
    const ExportResult& result() const { return mResult; }

private:
    void Command1_Click();
    void UpDown1_Change(int factor);
    void OKButton_Click();
    MessageSink& mMessages;
    FileChooser& mFiles;
    QLineEdit* mText1;
    QLineEdit* mText2;
    QSpinBox* mUpDown1;
    QLabel* mImageSize;
    ExportResult mResult;
};

} // namespace fenmap
