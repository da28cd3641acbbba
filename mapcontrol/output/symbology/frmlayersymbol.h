// frmLayerSymbol: the layer symbology dialog, a thin form over LayerSymbologyModel with its
// six tabs. The control opens it from the legend's "Layer Properties".
#pragma once

#include "frame/prompts.h"
#include "output/outputprompts.h"
#include "output/qtoutputprompts.h"
#include "output/symbology/symbologymodel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace fenmap {

class frmLayerSymbol : public QDialog {
    Q_OBJECT
public:
    frmLayerSymbol(ColorChooser& colors, YesNoPrompt& question, QWidget* parent = nullptr);

    void SetMap(MapView* map) { mModel.SetMap(map); }
    void setLayerIndex(int index) { mModel.setLayerIndex(index); }
    // False when the index names no vector layer (the dialog is then not shown).
    bool Startup();
    LayerSymbologyModel& model() { return mModel; }
    // The font dialog of the label tabs (the Qt one unless replaced).
    void setFontChooser(FontChooser& fonts) { mFonts = &fonts; }

private:
    void buildTabs();
    void fromModel();
    void toModel();
    void tabChanged(int tab);
    void apply();
    void pickColor(OleColor& colour, QPushButton* box);
    static void paintBox(QPushButton* box, OleColor colour);
    QComboBox* fieldCombo(const char* name, QWidget* parent);

    ColorChooser& mColors;
    YesNoPrompt& mQuestion;
    QtFontChooser mQtFonts;
    FontChooser* mFonts;
    LayerSymbologyModel mModel;
    bool mFilling = false;

    QLineEdit* mLayerName;
    QLabel* mPanelDesc;
    QTabWidget* mTabs;
    QPushButton* mApply;
    QPushButton* mOk;
    // Single
    QPushButton* mSingleColor;
    QComboBox* mSingleStyle;
    QLineEdit* mSingleSize;
    QCheckBox* mSingleOutlines;
    QPushButton* mSingleOutlineColor;
    QSlider* mSingleRotation;
    QFontComboBox* mMarkerFont;
    QSpinBox* mMarkerCharacter;
    // Unique
    QComboBox* mUniqueField;
    QCheckBox* mUniqueOutlines;
    QLabel* mUniqueCaption;
    QListWidget* mUniqueLegend;
    // Classes
    QComboBox* mClassField;
    QSpinBox* mClassCount;
    QPushButton* mClassStart;
    QPushButton* mClassEnd;
    QCheckBox* mClassOutlines;
    QListWidget* mClassLegend;
    // Standard labels
    QComboBox* mLabelField;
    QComboBox* mHAlign;
    QComboBox* mVAlign;
    QPushButton* mLabelColor;
    QPushButton* mLabelFont;
    QSlider* mLabelRotation;
    QComboBox* mXOffset;
    QComboBox* mYOffset;
    QCheckBox* mLabelDraw;
    QCheckBox* mLabelDuplicates;
    QCheckBox* mLabelSplined;
    QCheckBox* mLabelFlip;
    // Labels without overlaps
    QComboBox* mPlacerField;
    QPushButton* mPlacerColor;
    QPushButton* mPlacerFont;
    QSlider* mPlacerHeight;
    QRadioButton* mPlace[3];
    QCheckBox* mPlacerDraw;
    QCheckBox* mPlacerDuplicates;
    QCheckBox* mMask;
    QPushButton* mMaskColor;
    // Elevation
    QSpinBox* mZCount;
    QPushButton* mZStart;
    QPushButton* mZEnd;
    QComboBox* mZCalc;
    QListWidget* mZLegend;
};

} // namespace fenmap
