// frmExportMap: widgets only; the export is exportGeoImage's.
#include "output/export/frmexportmap.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fenmap {

// The sink and the chooser are kept as references, so both must outlive the dialog; MapArea is not
// a constructor argument and is set on the object before the dialog is shown.
frmExportMap::frmExportMap(MessageSink& messages, FileChooser& files, QWidget* parent)
    : QDialog(parent), mMessages(messages), mFiles(files) {
    setObjectName(QStringLiteral("frmExportMap"));
    setWindowTitle(QStringLiteral("Export Map Image"));
    setModal(true);

    auto* nameFrame = new QGroupBox(QStringLiteral("Image Name"), this);
    auto* label1 = new QLabel(
        QStringLiteral("Enter the full path name for the bitmap image. The file name must have a "
                       "\"bmp\" extension. For example, myimage.bmp is a valid file name."),
        nameFrame);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setWordWrap(true);
    mText1 = new QLineEdit(nameFrame);
    mText1->setObjectName(QStringLiteral("Text1"));
    auto* browse = new QPushButton(QStringLiteral("Browse"), nameFrame);
    browse->setObjectName(QStringLiteral("Command1"));
    auto* nameLayout = new QVBoxLayout(nameFrame);
    nameLayout->addWidget(label1);
    auto* row = new QHBoxLayout;
    row->addWidget(mText1, 1);
    row->addWidget(browse);
    nameLayout->addLayout(row);

    auto* scaleFrame = new QGroupBox(QStringLiteral("Scale Factor"), this);
    auto* label2 = new QLabel(
        QStringLiteral("Enter the scale factor for the image. The greater the scale, the more "
                       "resolution the image will have. For printing or display purposes, a scale "
                       "of 1 is usually adequate. For use in GIS applications, a scale of 5 or "
                       "greater may be required."),
        scaleFrame);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    // Read-only, so the factor can only come from the spin box; Save reads the factor back from
    // this text, which UpDown1_Change keeps equal to the spin box value.
    mText2 = new QLineEdit(QStringLiteral("5"), scaleFrame);
    mText2->setObjectName(QStringLiteral("Text2"));
    mText2->setReadOnly(true);
    mText2->setMaximumWidth(60);
    mUpDown1 = new QSpinBox(scaleFrame);
    mUpDown1->setObjectName(QStringLiteral("UpDown1"));
    // The range of 1 to 10 bounds the factor handed to exportGeoImage. For example, a 800 x 600
    // viewport at factor 5 gives 4000 x 3000 pixels, times 3 bytes, which is 36,000,000 bytes, or
    // about 34.33 megabytes in the size label.
    mUpDown1->setRange(1, 10);
    mUpDown1->setValue(5);
    mUpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    auto* label3 = new QLabel(QStringLiteral("Approximate image size:"), scaleFrame);
    label3->setObjectName(QStringLiteral("Label3"));
    mImageSize = new QLabel(scaleFrame);
    mImageSize->setObjectName(QStringLiteral("lblImageSize"));
    mImageSize->setStyleSheet(QStringLiteral("color: blue;"));
    auto* scaleLayout = new QVBoxLayout(scaleFrame);
    scaleLayout->addWidget(label2);
    auto* factorRow = new QHBoxLayout;
    factorRow->addWidget(mText2);
    factorRow->addWidget(mUpDown1);
    factorRow->addWidget(label3);
    factorRow->addWidget(mImageSize, 1);
    scaleLayout->addLayout(factorRow);

    auto* ok = new QPushButton(QStringLiteral("Save"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameFrame);
    layout->addWidget(scaleFrame);
    layout->addLayout(buttons);

    // Cancel goes straight to reject, so no export runs and mResult keeps the result of any
    // earlier Save.
    connect(browse, &QPushButton::clicked, this, &frmExportMap::Command1_Click);
    connect(mUpDown1, &QSpinBox::valueChanged, this, &frmExportMap::UpDown1_Change);
    connect(ok, &QPushButton::clicked, this, &frmExportMap::OKButton_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A cancelled chooser returns nullopt and the typed path stays as it was. The filter lists
// description and pattern pairs separated by "|"; the export format is then chosen from the
// extension of the returned name.
void frmExportMap::Command1_Click() {
    const std::optional<QString> chosen =
        mFiles.saveFile(QStringLiteral("Export Map Image"),
                        QStringLiteral("Windows Bitmap (*.bmp)|*.bmp|GeoTIFF (*.tif)|*.tif|"
                                       "Georeferenced PDF (*.pdf)|*.pdf"));
    if (chosen)
        mText1->setText(*chosen);
}

// Runs on each spin box change. It copies the factor into the text Save reads, then recomputes the
// size label. Without a map, an empty QSize stands in for the viewport.
void frmExportMap::UpDown1_Change(int factor) {
    mText2->setText(QString::number(factor));
    const QSize window = MapArea ? MapArea->viewportSize() : QSize();
    mImageSize->setText(imageSizeText(imageSizeMegabytes(window, factor)));
}

// An empty name gets a warning. A missing map returns silently, and in both cases the dialog stays
// open.
void frmExportMap::OKButton_Click() {
    if (mText1->text().isEmpty()) {
        mMessages.showMessage(QStringLiteral("Please enter a name for the bitmap"),
                              MessageIcon::Warning);
        return;
    }
    if (!MapArea)
        return;
    // The text always holds the spin box digits, so toInt yields 1 to 10. The result is stored so
    // callers can read it through result() after exec returns.
    mResult = exportGeoImage(*MapArea, mText1->text(), mText2->text().toInt());
    if (!mResult.ok) {
        // The dialog stays open with the path as typed, so that the planner can correct it.
        mMessages.showMessage(QStringLiteral("The map could not be exported. ") + mResult.error,
                              MessageIcon::Error);
        return;
    }
    // The dialog is only accepted after a successful export, so an Accepted exec means a file was
    // written.
    accept();
}

} // namespace fenmap
