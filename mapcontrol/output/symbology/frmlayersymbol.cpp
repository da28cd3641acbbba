// frmLayerSymbol: widgets only; the drawing rules are LayerSymbologyModel's.
#include "output/symbology/frmlayersymbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fenmap {

namespace {
// Sets the object name and returns the same pointer, so a widget is created, named and stored in
// one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
// A horizontal slider whose range includes both lo and hi.
QSlider* slider(const char* name, int lo, int hi, QWidget* parent) {
    auto* s = named(new QSlider(Qt::Horizontal, parent), name);
    s->setRange(lo, hi);
    return s;
}
// Fills one list row per legend text. A row gets a 14-pixel swatch icon only when a renderer is
// given and has a symbol at that row. Rows past symbolCount, or all rows when there is no
// renderer, show text only.
void fillLegend(QListWidget* list, const QStringList& rows, const SymbolListRenderer* r) {
    list->clear();
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QListWidgetItem(rows[i], list);
        if (r && i < r->symbolCount())
            item->setIcon(QIcon(QPixmap::fromImage(symbolSwatch(r->symbol(i), 14))));
    }
}
} // namespace

frmLayerSymbol::frmLayerSymbol(ColorChooser& colors, YesNoPrompt& question, QWidget* parent)
    : QDialog(parent), mColors(colors), mQuestion(question), mQtFonts(this), mFonts(&mQtFonts) {
    setObjectName(QStringLiteral("frmLayerSymbol"));
    setModal(true);
    mLayerName = named(new QLineEdit(this), "txtLayerName");
    mPanelDesc = named(new QLabel(this), "lblPanelDesc");
    mPanelDesc->setWordWrap(true);
    mTabs = named(new QTabWidget(this), "sstSymbol");
    // The tabs are built before the buttons, and every widget exists before any connect refers to
    // it.
    buildTabs();
    mApply = named(new QPushButton(QStringLiteral("Apply"), this), "cmdApply");
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    mOk = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Layer name:"), this));
    nameRow->addWidget(mLayerName, 1);
    layout->addLayout(nameRow);
    layout->addWidget(mPanelDesc);
    layout->addWidget(mTabs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mApply);
    buttons->addWidget(cancel);
    buttons->addWidget(mOk);
    layout->addLayout(buttons);

    connect(mTabs, &QTabWidget::currentChanged, this, &frmLayerSymbol::tabChanged);
    connect(mApply, &QPushButton::clicked, this, &frmLayerSymbol::apply);
    // OK applies and then closes. Apply leaves the dialog open, and Cancel closes without calling
    // apply. Colours and fonts picked earlier are already in the model, though.
    connect(mOk, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A plain combo box with no items yet; Startup fills every field combo from the model.
QComboBox* frmLayerSymbol::fieldCombo(const char* name, QWidget* parent) {
    auto* c = named(new QComboBox(parent), name);
    return c;
}

void frmLayerSymbol::buildTabs() {
    // 0 Single
    auto* single = new QWidget;
    auto* f0 = new QFormLayout(single);
    mSingleColor = named(new QPushButton(single), "cmdColor");
    mSingleStyle = named(new QComboBox(single), "cboStyle");
    mSingleSize = named(new QLineEdit(single), "txtSize");
    mSingleOutlines = named(new QCheckBox(QStringLiteral("Draw outlines?"), single), "chkOutlines");
    mSingleOutlineColor = named(new QPushButton(single), "cmdOutlineColor");
    // Single-symbol rotation runs from 0 to 360 inclusive, while the label rotation slider stops
    // at 359.
    mSingleRotation = slider("sldRotation", 0, 360, single);
    mMarkerFont = named(new QFontComboBox(single), "cboFont");
    mMarkerCharacter = named(new QSpinBox(single), "spnCharacter");
    // The marker character is a code from 0 to 255.
    mMarkerCharacter->setRange(0, 255);
    f0->addRow(QStringLiteral("Color:"), mSingleColor);
    f0->addRow(QStringLiteral("Style:"), mSingleStyle);
    f0->addRow(QStringLiteral("Size:"), mSingleSize);
    f0->addRow(mSingleOutlines, mSingleOutlineColor);
    f0->addRow(QStringLiteral("Rotation:"), mSingleRotation);
    f0->addRow(QStringLiteral("TrueType font:"), mMarkerFont);
    f0->addRow(QStringLiteral("Character:"), mMarkerCharacter);
    // Colour buttons write the chosen colour straight into the model. toModel never reads colour
    // buttons, so picking is the only way a colour reaches the model.
    connect(mSingleColor, &QPushButton::clicked, this,
            [this] { pickColor(mModel.single.color, mSingleColor); });
    connect(mSingleOutlineColor, &QPushButton::clicked, this,
            [this] { pickColor(mModel.single.outlineColor, mSingleOutlineColor); });

    // 1 Unique
    auto* unique = new QWidget;
    auto* f1 = new QFormLayout(unique);
    mUniqueField = fieldCombo("cboUniqueField", unique);
    mUniqueOutlines =
        named(new QCheckBox(QStringLiteral("Draw outlines?"), unique), "chkUniqueOutlines");
    auto* uniqueReset =
        named(new QPushButton(QStringLiteral("Reset legend"), unique), "cmdUniqueReset");
    mUniqueCaption = named(new QLabel(unique), "lblUniqueCaption");
    mUniqueLegend = named(new QListWidget(unique), "lstUniqueLegend");
    f1->addRow(QStringLiteral("Field:"), mUniqueField);
    f1->addRow(mUniqueOutlines, uniqueReset);
    f1->addRow(mUniqueCaption);
    f1->addRow(mUniqueLegend);
    // toModel runs first, so the reset uses the field and outline choices on screen, not stale
    // model values. fromModel then shows the new legend. The unique reset may ask a Yes/No
    // question through the prompt.
    connect(uniqueReset, &QPushButton::clicked, this, [this] {
        toModel();
        mModel.resetUniqueLegend(mQuestion);
        fromModel();
    });

    // 2 Classes
    auto* classes = new QWidget;
    auto* f2 = new QFormLayout(classes);
    mClassField = fieldCombo("cboClassField", classes);
    mClassCount = named(new QSpinBox(classes), "spnClasses");
    // Class breaks run from 2 to 12.
    mClassCount->setRange(2, 12);
    mClassStart = named(new QPushButton(classes), "cmdStartColor");
    mClassEnd = named(new QPushButton(classes), "cmdEndColor");
    mClassOutlines =
        named(new QCheckBox(QStringLiteral("Draw outlines?"), classes), "chkClassOutlines");
    auto* classReset =
        named(new QPushButton(QStringLiteral("Reset Legend"), classes), "cmdClassReset");
    mClassLegend = named(new QListWidget(classes), "lstClassLegend");
    f2->addRow(QStringLiteral("Field:"), mClassField);
    f2->addRow(QStringLiteral("Classes:"), mClassCount);
    f2->addRow(QStringLiteral("Start colour:"), mClassStart);
    f2->addRow(QStringLiteral("End colour:"), mClassEnd);
    f2->addRow(mClassOutlines, classReset);
    f2->addRow(mClassLegend);
    connect(mClassStart, &QPushButton::clicked, this,
            [this] { pickColor(mModel.classes.start, mClassStart); });
    connect(mClassEnd, &QPushButton::clicked, this,
            [this] { pickColor(mModel.classes.end, mClassEnd); });
    connect(classReset, &QPushButton::clicked, this, [this] {
        toModel();
        mModel.resetClassLegend();
        fromModel();
    });

    // 3 Standard labels
    auto* labels = new QWidget;
    auto* f3 = new QFormLayout(labels);
    mLabelField = fieldCombo("cboLabelField", labels);
    mHAlign = named(new QComboBox(labels), "cboHAlign");
    // Item order gives indexes 0 to 2, the same numbers as the model's hAlign. The same holds for
    // cboVAlign and vAlign.
    mHAlign->addItems({"Left", "Center", "Right"});
    mVAlign = named(new QComboBox(labels), "cboVAlign");
    mVAlign->addItems({"Top", "Center", "Bottom"});
    mLabelColor = named(new QPushButton(labels), "cmdLabelColor");
    mLabelFont = named(new QPushButton(labels), "cmdLabelFont");
    mLabelRotation = slider("sldLabelRotation", 0, 359, labels);
    mXOffset = fieldCombo("cboXOffset", labels);
    mYOffset = fieldCombo("cboYOffset", labels);
    mLabelDraw = named(new QCheckBox(QStringLiteral("Draw features"), labels), "chkDrawFeatures");
    mLabelDuplicates =
        named(new QCheckBox(QStringLiteral("Allow duplicates"), labels), "chkAllowDuplicates");
    mLabelSplined = named(new QCheckBox(QStringLiteral("Splined text"), labels), "chkSplined");
    mLabelFlip = named(new QCheckBox(QStringLiteral("Flip"), labels), "chkFlip");
    f3->addRow(QStringLiteral("Text field:"), mLabelField);
    f3->addRow(QStringLiteral("Horizontal:"), mHAlign);
    f3->addRow(QStringLiteral("Vertical:"), mVAlign);
    f3->addRow(QStringLiteral("Font:"), mLabelFont);
    f3->addRow(QStringLiteral("Colour:"), mLabelColor);
    f3->addRow(QStringLiteral("Rotation:"), mLabelRotation);
    f3->addRow(QStringLiteral("X offset:"), mXOffset);
    f3->addRow(QStringLiteral("Y offset:"), mYOffset);
    f3->addRow(mLabelDraw, mLabelDuplicates);
    f3->addRow(mLabelSplined, mLabelFlip);
    connect(mLabelColor, &QPushButton::clicked, this,
            [this] { pickColor(mModel.labels.color, mLabelColor); });
    // A chosen font goes straight into the model and the button shows its family. A cancelled
    // dialog leaves both alone.
    connect(mLabelFont, &QPushButton::clicked, this, [this] {
        if (const std::optional<QFont> f = mFonts->chooseFont(mModel.labels.font)) {
            mModel.labels.font = *f;
            mLabelFont->setText(f->family());
        }
    });

    // 4 Labels without overlaps
    auto* placer = new QWidget;
    auto* f4 = new QFormLayout(placer);
    mPlacerField = fieldCombo("cboPlacerField", placer);
    mPlacerColor = named(new QPushButton(placer), "cmdPlacerColor");
    mPlacerFont = named(new QPushButton(placer), "cmdPlacerFont");
    // Label height runs from 1 to 1000.
    mPlacerHeight = slider("sldHeight", 1, 1000, placer);
    const char* places[] = {"Place on", "Place above", "Place below"};
    const char* placeNames[] = {"optPlaceOn", "optPlaceAbove", "optPlaceBelow"};
    auto* placeRow = new QHBoxLayout;
    // Index 0 is on, 1 above and 2 below, matching placer.placement. The three buttons share the
    // placer page as parent, so checking one unchecks the others.
    for (int i = 0; i < 3; ++i) {
        mPlace[i] = named(new QRadioButton(QString::fromLatin1(places[i]), placer), placeNames[i]);
        placeRow->addWidget(mPlace[i]);
    }
    mPlacerDraw = named(new QCheckBox(QStringLiteral("Draw features"), placer), "chkPlacerDraw");
    mPlacerDuplicates =
        named(new QCheckBox(QStringLiteral("Allow duplicates"), placer), "chkPlacerDuplicates");
    mMask = named(new QCheckBox(QStringLiteral("Mask labels"), placer), "chkMask");
    mMaskColor = named(new QPushButton(placer), "cmdMaskColor");
    f4->addRow(QStringLiteral("Text field:"), mPlacerField);
    f4->addRow(QStringLiteral("Font:"), mPlacerFont);
    f4->addRow(QStringLiteral("Text colour:"), mPlacerColor);
    f4->addRow(QStringLiteral("Label height:"), mPlacerHeight);
    f4->addRow(placeRow);
    f4->addRow(mPlacerDraw, mPlacerDuplicates);
    f4->addRow(mMask, mMaskColor);
    connect(mPlacerColor, &QPushButton::clicked, this,
            [this] { pickColor(mModel.placer.textColor, mPlacerColor); });
    connect(mPlacerFont, &QPushButton::clicked, this, [this] {
        if (const std::optional<QFont> f = mFonts->chooseFont(mModel.placer.font)) {
            mModel.placer.font = *f;
            mPlacerFont->setText(f->family());
        }
    });
    // Mask is ticked after the colour dialog closes, whether or not a colour was chosen.
    connect(mMaskColor, &QPushButton::clicked, this, [this] {
        pickColor(mModel.placer.maskColor, mMaskColor);
        mMask->setChecked(true);
    });

    // 5 Elevation
    auto* elevation = new QWidget;
    auto* f5 = new QFormLayout(elevation);
    mZCount = named(new QSpinBox(elevation), "spnZClasses");
    // Elevation classes run from 2 to 20.
    mZCount->setRange(2, 20);
    mZStart = named(new QPushButton(elevation), "cmdZStartColor");
    mZEnd = named(new QPushButton(elevation), "cmdZEndColor");
    mZCalc = named(new QComboBox(elevation), "cboCalc");
    // Item order gives indexes 0 to 2, the same numbers as elevation.calculation.
    mZCalc->addItems({"Maximum Value", "Minimum Value", "Mean Value"});
    auto* zReset = named(new QPushButton(QStringLiteral("Reset Legend"), elevation), "cmdZReset");
    mZLegend = named(new QListWidget(elevation), "lstZLegend");
    f5->addRow(QStringLiteral("Classes:"), mZCount);
    f5->addRow(QStringLiteral("Start colour:"), mZStart);
    f5->addRow(QStringLiteral("End colour:"), mZEnd);
    f5->addRow(QStringLiteral("Calculation:"), mZCalc);
    f5->addRow(zReset);
    f5->addRow(mZLegend);
    connect(mZStart, &QPushButton::clicked, this,
            [this] { pickColor(mModel.elevation.start, mZStart); });
    connect(mZEnd, &QPushButton::clicked, this, [this] { pickColor(mModel.elevation.end, mZEnd); });
    connect(zReset, &QPushButton::clicked, this, [this] {
        toModel();
        mModel.resetElevationLegend();
        fromModel();
    });

    // Tab index t shows pages[t], so the order here must match the model's tab numbers. The loop
    // reads pages up to kTabCount.
    QWidget* pages[] = {single, unique, classes, labels, placer, elevation};
    for (int t = 0; t < LayerSymbologyModel::kTabCount; ++t)
        mTabs->addTab(pages[t], LayerSymbologyModel::tabCaption(t));
}

bool frmLayerSymbol::Startup() {
    // When the model cannot start, the dialog is left unfilled and the caller gets false.
    if (!mModel.Startup())
        return false;
    setWindowTitle(mModel.caption);
    // mFilling is set during the refill because setTabEnabled can move the current tab and fire
    // currentChanged. tabChanged then returns at once instead of selecting a tab in the model.
    mFilling = true;
    for (QComboBox* c : {mUniqueField, mLabelField, mPlacerField}) {
        c->clear();
        c->addItems(mModel.allFields);
    }
    for (QComboBox* c : {mXOffset, mYOffset}) {
        c->clear();
        // The offset combos start with a blank entry for no field. They then take numericFields
        // without its first entry, while the class field combo gets the whole list.
        c->addItem(QString());
        c->addItems(mModel.numericFields.mid(1));
    }
    mClassField->clear();
    mClassField->addItems(mModel.numericFields);
    mSingleStyle->clear();
    mSingleStyle->addItems(LayerSymbologyModel::styleNames(mModel.symbolType));
    // Outline controls show only for Fill layers, and the place-on, above and below choices are
    // disabled for them. Rotation, font and character are enabled only for markers.
    const bool polygons = mModel.symbolType == SymbolType::Fill;
    for (QWidget* w :
         {static_cast<QWidget*>(mSingleOutlines), static_cast<QWidget*>(mSingleOutlineColor),
          static_cast<QWidget*>(mUniqueOutlines), static_cast<QWidget*>(mClassOutlines)})
        w->setVisible(polygons);
    for (QRadioButton* r : mPlace)
        r->setEnabled(!polygons);
    mSingleRotation->setEnabled(mModel.symbolType == SymbolType::Marker);
    mMarkerFont->setEnabled(mModel.symbolType == SymbolType::Marker);
    mMarkerCharacter->setEnabled(mModel.symbolType == SymbolType::Marker);
    mTabs->setTabEnabled(LayerSymbologyModel::ElevationTab, mModel.elevationEnabled);
    mFilling = false;
    fromModel();
    // The right edge is placed at the screen's usable right edge, at the top, using the dialog's
    // size hint for its width.
    if (QScreen* screen = this->screen()) // the top right of the screen
        move(screen->availableGeometry().topRight() - QPoint(sizeHint().width(), 0));
    return true;
}

void frmLayerSymbol::paintBox(QPushButton* box, OleColor colour) {
    // The button shows only its colour: the text is cleared and the background is set to the
    // colour's #rrggbb name.
    box->setText(QString());
    box->setStyleSheet(QStringLiteral("background-color: %1;").arg(toQColor(colour).name()));
}

void frmLayerSymbol::pickColor(OleColor& colour, QPushButton* box) {
    // The current colour is offered as the start. A cancelled dialog leaves both the colour and
    // the button unchanged.
    const std::optional<qint32> chosen = mColors.chooseColor(static_cast<qint32>(colour));
    if (!chosen)
        return;
    // Only the low 24 bits of the chosen value are kept.
    colour = static_cast<OleColor>(*chosen) & 0xFFFFFF;
    paintBox(box, colour);
}

void frmLayerSymbol::fromModel() {
    // mFilling makes tabChanged ignore the currentChanged signal that setCurrentIndex below can
    // fire. Without it, the model would be asked to select a tab and fromModel would run again
    // while still filling.
    mFilling = true;
    const LayerSymbologyModel& m = mModel;
    mLayerName->setText(m.txtLayerName);
    mPanelDesc->setText(m.lblPanelDesc);
    mTabs->setCurrentIndex(m.tab);
    // Apply and OK are enabled or disabled together, following the model's applyEnabled.
    mApply->setEnabled(m.applyEnabled);
    mOk->setEnabled(m.applyEnabled);
    paintBox(mSingleColor, m.single.color);
    mSingleStyle->setCurrentIndex(m.single.style);
    mSingleSize->setText(m.single.size);
    mSingleOutlines->setChecked(m.single.drawOutlines);
    paintBox(mSingleOutlineColor, m.single.outlineColor);
    mSingleRotation->setValue(m.single.rotation);
    mMarkerFont->setCurrentFont(QFont(m.single.fontName));
    mMarkerCharacter->setValue(m.single.character);

    // Selects the list entry with this text. If no entry matches, the combo keeps its current
    // selection.
    mUniqueField->setCurrentText(m.unique.field);
    mUniqueOutlines->setChecked(m.unique.drawOutlines);
    mUniqueCaption->setText(m.unique.legendCaption);
    fillLegend(mUniqueLegend, m.unique.legend, m.unique.renderer.get());

    mClassField->setCurrentText(m.classes.field);
    mClassCount->setValue(m.classes.classes);
    paintBox(mClassStart, m.classes.start);
    paintBox(mClassEnd, m.classes.end);
    mClassOutlines->setChecked(m.classes.drawOutlines);
    fillLegend(mClassLegend, m.classes.legend, m.classes.renderer.get());

    mLabelField->setCurrentText(m.labels.field);
    mHAlign->setCurrentIndex(m.labels.hAlign);
    mVAlign->setCurrentIndex(m.labels.vAlign);
    paintBox(mLabelColor, m.labels.color);
    mLabelFont->setText(m.labels.font.family());
    mLabelRotation->setValue(m.labels.rotation);
    mXOffset->setCurrentText(m.labels.xOffsetField);
    mYOffset->setCurrentText(m.labels.yOffsetField);
    mLabelDraw->setChecked(m.labels.drawFeatures);
    mLabelDuplicates->setChecked(m.labels.allowDuplicates);
    mLabelSplined->setChecked(m.labels.splined);
    mLabelFlip->setChecked(m.labels.flip);

    mPlacerField->setCurrentText(m.placer.field);
    paintBox(mPlacerColor, m.placer.textColor);
    mPlacerFont->setText(m.placer.font.family());
    mPlacerHeight->setValue(m.placer.height);
    // The placement is clamped to 0 to 2, so an out-of-range value checks the nearest button
    // instead of indexing past the array.
    mPlace[std::clamp(m.placer.placement, 0, 2)]->setChecked(true);
    mPlacerDraw->setChecked(m.placer.drawFeatures);
    mPlacerDuplicates->setChecked(m.placer.allowDuplicates);
    mMask->setChecked(m.placer.mask);
    paintBox(mMaskColor, m.placer.maskColor);

    mZCount->setValue(m.elevation.classes);
    paintBox(mZStart, m.elevation.start);
    paintBox(mZEnd, m.elevation.end);
    // A negative calculation hides the combo and leaves its index alone. toModel then keeps the
    // negative value.
    mZCalc->setVisible(m.elevation.calculation >= 0);
    if (m.elevation.calculation >= 0)
        mZCalc->setCurrentIndex(m.elevation.calculation);
    fillLegend(mZLegend, m.elevation.legend, m.elevation.renderer.get());
    mFilling = false;
}

void frmLayerSymbol::toModel() {
    // Copies the editable widgets into the model. Colours, fonts, the tab and the panel text are
    // not read here; pick handlers and selectTab set them.
    LayerSymbologyModel& m = mModel;
    m.txtLayerName = mLayerName->text();
    m.single.style = mSingleStyle->currentIndex();
    m.single.size = mSingleSize->text();
    m.single.drawOutlines = mSingleOutlines->isChecked();
    m.single.rotation = mSingleRotation->value();
    m.single.fontName = mMarkerFont->currentFont().family();
    m.single.character = mMarkerCharacter->value();
    m.unique.field = mUniqueField->currentText();
    m.unique.drawOutlines = mUniqueOutlines->isChecked();
    m.classes.field = mClassField->currentText();
    m.classes.classes = mClassCount->value();
    m.classes.drawOutlines = mClassOutlines->isChecked();
    m.labels.field = mLabelField->currentText();
    m.labels.hAlign = mHAlign->currentIndex();
    m.labels.vAlign = mVAlign->currentIndex();
    m.labels.rotation = mLabelRotation->value();
    m.labels.xOffsetField = mXOffset->currentText();
    m.labels.yOffsetField = mYOffset->currentText();
    m.labels.drawFeatures = mLabelDraw->isChecked();
    m.labels.allowDuplicates = mLabelDuplicates->isChecked();
    m.labels.splined = mLabelSplined->isChecked();
    m.labels.flip = mLabelFlip->isChecked();
    m.placer.field = mPlacerField->currentText();
    m.placer.height = mPlacerHeight->value();
    // Above wins over below. When neither is checked, the placement is 0, which is on.
    m.placer.placement = mPlace[1]->isChecked() ? 1 : mPlace[2]->isChecked() ? 2 : 0;
    m.placer.drawFeatures = mPlacerDraw->isChecked();
    m.placer.allowDuplicates = mPlacerDuplicates->isChecked();
    m.placer.mask = mMask->isChecked();
    m.elevation.classes = mZCount->value();
    if (m.elevation.calculation >= 0)
        m.elevation.calculation = mZCalc->currentIndex();
}

void frmLayerSymbol::tabChanged(int tab) {
    if (mFilling)
        return;
    // Only the layer name is copied before the switch. fromModel then rewrites every widget from
    // the model.
    mModel.txtLayerName = mLayerName->text();
    mModel.selectTab(tab);
    fromModel();
}

void frmLayerSymbol::apply() {
    // toModel must come first, so the model applies the values currently on screen.
    toModel();
    mModel.apply();
}

} // namespace fenmap
