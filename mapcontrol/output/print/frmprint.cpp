// frmPrint: widgets only; the checks and messages are PrintModel's.
#include "output/print/frmprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fenmap {

// The members are declared with mSystemPrinter and mPdf before mModel, so both targets exist when
// mModel's initializer takes a reference to one of them. Reordering them would hand PrintModel an
// unconstructed target. The model starts on the system printer when QtPrinterTarget::available()
// reports one, and on the PDF target otherwise.
frmPrint::frmPrint(MessageSink& messages, FileChooser& files, YesNoPrompt& question,
                   QWidget* parent)
    : QDialog(parent),
      mSystemPrinter(QtPrinterTarget::available() ? std::make_unique<QtPrinterTarget>() : nullptr),
      mPdf(&files), mModel(mSystemPrinter ? static_cast<PrintTarget&>(*mSystemPrinter) : mPdf,
                           messages, question) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print the Map"));
    setModal(true);

    auto* defaultLabel = new QLabel(QStringLiteral("Current Windows default printer:"), this);
    defaultLabel->setObjectName(QStringLiteral("lblDefaultLabel"));
    mDefaultPrinter = new QLabel(this);
    mDefaultPrinter->setObjectName(QStringLiteral("lblDefaultPrinter"));
    mToPdf = new QCheckBox(QStringLiteral("Print to a PDF file"), this);
    mToPdf->setObjectName(QStringLiteral("chkPdf"));
    // Without a system printer the box is ticked and disabled, so a PDF file is the only route.
    // With a printer it starts unticked and can be toggled.
    mToPdf->setChecked(!mSystemPrinter);
    mToPdf->setEnabled(mSystemPrinter != nullptr);

    mTabs = new QTabWidget(this);
    mTabs->setObjectName(QStringLiteral("sstPrint"));
    // The page widgets are created without a parent; addTab reparents them to the tab widget,
    // which then deletes them.
    auto* fill = new QWidget;
    mLand = new QRadioButton(QStringLiteral("Landscape"), fill);
    mLand->setObjectName(QStringLiteral("optLand"));
    // The fill tab defaults to landscape and the scale tab to portrait. fromModel resets only the
    // scale tab's orientation on each show, so this pair keeps whatever the user last chose.
    mLand->setChecked(true);
    mPortrait = new QRadioButton(QStringLiteral("Portrait"), fill);
    mPortrait->setObjectName(QStringLiteral("optPortrait"));
    auto* printFill = new QPushButton(QStringLiteral("Print Now"), fill);
    printFill->setObjectName(QStringLiteral("cmdPrintNow(0)"));
    auto* fillLayout = new QVBoxLayout(fill);
    fillLayout->addWidget(mLand);
    fillLayout->addWidget(mPortrait);
    fillLayout->addStretch();
    fillLayout->addWidget(printFill);
    mTabs->addTab(fill, QStringLiteral("Print to Fill the Page"));

    auto* scale = new QWidget;
    mMapUnits = new QLabel(scale);
    mMapUnits->setObjectName(QStringLiteral("lblMapUnits"));
    mMapUnits->setWordWrap(true);
    mIwant = new QLabel(QStringLiteral("I want my map printed to this ratio scale:"), scale);
    mIwant->setObjectName(QStringLiteral("lblIwant"));
    mOneTo = new QLabel(QStringLiteral("1 :"), scale);
    mOneTo->setObjectName(QStringLiteral("lblOneTo"));
    mRatio = new QLineEdit(scale);
    mRatio->setObjectName(QStringLiteral("txtRatioScale"));
    QFont big = mRatio->font();
    big.setPointSize(14);
    big.setBold(true);
    mRatio->setFont(big);
    mPrintScale = new QPushButton(QStringLiteral("Print Now"), scale);
    mPrintScale->setObjectName(QStringLiteral("cmdPrintNow(1)"));
    auto* paperLabel = new QLabel(QStringLiteral("Paper:"), scale);
    paperLabel->setObjectName(QStringLiteral("lblPaper"));
    mPaper = new QComboBox(scale);
    mPaper->setObjectName(QStringLiteral("cboPaper"));
    // The combo's item order must match the table in PrintModel::paperId, because cboPaper carries
    // the raw index across; for example, index 3 becomes A4.
    mPaper->addItems(PrintModel::paperNames());
    mScalePortrait = new QRadioButton(QStringLiteral("Portrait"), scale);
    mScalePortrait->setObjectName(QStringLiteral("optScalePortrait"));
    mScalePortrait->setChecked(true);
    mScaleLand = new QRadioButton(QStringLiteral("Landscape"), scale);
    mScaleLand->setObjectName(QStringLiteral("optScaleLand"));
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(mScalePortrait);
    orientation->addWidget(mScaleLand);
    orientation->addStretch();
    auto* scaleLayout = new QGridLayout(scale);
    scaleLayout->addWidget(mMapUnits, 0, 0, 1, 2);
    scaleLayout->addWidget(mIwant, 1, 0, 1, 2);
    scaleLayout->addWidget(mOneTo, 2, 0);
    scaleLayout->addWidget(mRatio, 2, 1);
    scaleLayout->addWidget(paperLabel, 3, 0);
    scaleLayout->addWidget(mPaper, 3, 1);
    scaleLayout->addLayout(orientation, 4, 1);
    scaleLayout->addWidget(mPrintScale, 5, 1);
    mTabs->addTab(scale, QStringLiteral("Print to Scale"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(defaultLabel);
    top->addWidget(mDefaultPrinter, 1);
    layout->addLayout(top);
    layout->addWidget(mToPdf);
    layout->addWidget(mTabs);

    // The index tells PrintModel::cmdPrintNow which tab was used: 0 prints filling the page, and
    // any other value prints to scale.
    connect(printFill, &QPushButton::clicked, this, [this] { cmdPrintNow_Click(0); });
    connect(mPrintScale, &QPushButton::clicked, this, [this] { cmdPrintNow_Click(1); });
}

frmPrint::~frmPrint() = default;

bool frmPrint::SetMap(MapView* map) {
    return mModel.SetMap(map);
}

// activate must run before fromModel, because it recomputes the fields that fromModel copies.
// Since activate resets sstPrint to 0, the dialog opens on the fill tab every time it is shown.
void frmPrint::showEvent(QShowEvent* event) {
    mModel.activate();
    fromModel();
    QDialog::showEvent(event);
}

// This is a one-way copy from the model to the widgets. The ratio text and the fill-tab
// orientation are left as the user last set them.
void frmPrint::fromModel() {
    mDefaultPrinter->setText(mSystemPrinter ? mSystemPrinter->deviceName()
                                            : QStringLiteral("(none: printing into a PDF file)"));
    mTabs->setCurrentIndex(mModel.sstPrint);
    // Only the ratio entry and its button and labels follow scaleEnabled. The paper combo and
    // orientation buttons stay usable, and the units explanation stays visible.
    for (QWidget* w : {static_cast<QWidget*>(mOneTo), static_cast<QWidget*>(mIwant),
                       static_cast<QWidget*>(mRatio), static_cast<QWidget*>(mPrintScale)})
        w->setEnabled(mModel.scaleEnabled);
    mMapUnits->setText(mModel.lblMapUnits);
    mPaper->setCurrentIndex(mModel.cboPaper);
    (mModel.optScaleLand ? mScaleLand : mScalePortrait)->setChecked(true);
}

// The widget state is written into the model before printing, because PrintModel reads its own
// fields, not the widgets. The target is chosen again on every click, so toggling the PDF box
// between prints takes effect at once.
void frmPrint::cmdPrintNow_Click(int index) {
    mModel.optLand = mLand->isChecked();
    mModel.txtRatioScale = mRatio->text();
    mModel.cboPaper = mPaper->currentIndex();
    mModel.optScaleLand = mScaleLand->isChecked();
    // The !mSystemPrinter test keeps a null printer from being dereferenced, even though the box
    // is already ticked in that case.
    if (mToPdf->isChecked() || !mSystemPrinter)
        mModel.setPrinter(mPdf);
    else
        mModel.setPrinter(*mSystemPrinter);
    mModel.cmdPrintNow(index);
}

} // namespace fenmap
