// frmIdentify: widgets only; the search is IdentifyModel's.
#include "output/identify/frmidentify.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace fenmap {

frmIdentify::frmIdentify(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmIdentify"));
    setWindowTitle(QStringLiteral("Identify Results"));
    setModal(true);
    // Gives each label an object name as well as its text, so the widgets can be found by name.
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    mLocation = label("lblLocation", QStringLiteral("Location:"));
    mFeatFound = label("lblFeatFound", QStringLiteral("0 features found"));
    QLabel* feature = label("lblFeature", QStringLiteral("Feature:"));
    mIdList = new QComboBox(this);
    mIdList->setObjectName(QStringLiteral("cboIDList"));
    QLabel* attributes = label("lblAttributes", QStringLiteral("Attributes:"));
    mFeatList = new QListWidget(this);
    mFeatList->setObjectName(QStringLiteral("lstFeatList"));
    mTheme = label("lblTheme", QStringLiteral("Theme:"));
    mShapeType = label("lblShapeType", QStringLiteral("Shape Type:"));
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(mLocation), static_cast<QWidget*>(mFeatFound),
                       static_cast<QWidget*>(feature), static_cast<QWidget*>(mIdList),
                       static_cast<QWidget*>(attributes), static_cast<QWidget*>(mFeatList),
                       static_cast<QWidget*>(mTheme), static_cast<QWidget*>(mShapeType)})
        layout->addWidget(w);
    // fromModel clears and refills the combo box, which emits currentIndexChanged. The mFilling
    // guard stops that signal from calling Identify_list, which would rerun fromModel inside
    // itself; only a change made by the user reaches the model.
    connect(mIdList, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!mFilling)
            Identify_list();
    });
    resize(340, 420);
}

void frmIdentify::Identify(double x, double y) {
    // The wait cursor covers only the model's search, and each setOverrideCursor is paired with
    // one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mModel.Identify(x, y);
    QApplication::restoreOverrideCursor();
    fromModel();
}

void frmIdentify::Identify_list() {
    mModel.Identify_list(mIdList->currentIndex());
    fromModel();
}

// The combo box is rebuilt only when its count or first entry differs from the model's list. So
// choosing another entry of the same result keeps the items and only moves the selection. A
// cboIndex of -1 leaves nothing selected.
void frmIdentify::fromModel() {
    mFilling = true;
    mLocation->setText(mModel.lblLocation);
    mFeatFound->setText(mModel.lblFeatFound);
    if (mIdList->count() != mModel.cboIDList.size() ||
        (mIdList->count() > 0 && mIdList->itemText(0) != mModel.cboIDList.value(0))) {
        mIdList->clear();
        mIdList->addItems(mModel.cboIDList);
    }
    mIdList->setCurrentIndex(mModel.cboIndex);
    mFeatList->clear();
    mFeatList->addItems(mModel.lstFeatList);
    mTheme->setText(mModel.lblTheme);
    mShapeType->setText(mModel.lblShapeType);
    mFilling = false;
}

// The form lives on the stack. exec blocks until the user closes it, and the form is destroyed
// when the function returns.
void showIdentify(MapView& map, double x, double y, QWidget* parent) {
    frmIdentify form(parent);
    form.SetMap(&map);
    form.Identify(x, y);
    form.exec();
}

} // namespace fenmap
