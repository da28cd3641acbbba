// The model of the layer symbology dialog frmLayerSymbol: how one vector layer of the map is
// drawn, in six tabs, each building one drawing rule of the map component:
//   0 "Single"      the layer's own symbol (no renderer)
//   1 "Unique"      ValueMapRenderer, one symbol per distinct text of a field
//   2 "Classes"     ClassBreaksRenderer over a numeric field, colours ramped
//   3 "Std labels"  LabelRenderer
//   4 "Adv label"   LabelPlacer (labels without overlaps)
//   5 "Elevation"   ZRenderer over the features' Z values (layers with Z only)
// A tab loads from the layer's renderer when that is of its kind, else starts from its
// defaults; Apply builds the rule from the tab's settings and gives it to the layer.
//
// Elevation classes spread evenly over the layer's own Z range: n classes have the breaks
// lowest + k (highest - lowest) / n, k = 1 .. n - 1.
#pragma once

#include "output/outputprompts.h"

#include "mapcomponent/mapwindow/mapview.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>

namespace fenmap {

class LayerSymbologyModel {
public:
    enum Tab : int { SingleTab = 0, UniqueTab, ClassesTab, LabelsTab, PlacerTab, ElevationTab };
    static constexpr int kTabCount = 6;
    static QString tabCaption(int tab);
    static QString tabDescription(int tab);
    // Style lists by symbol type (index = style code).
    static QStringList styleNames(SymbolType type);

    void SetMap(MapView* map) { mMap = map; }
    void setLayerIndex(int index) { mIndex = index; }
    // Sets the dialog up for the layer: caption, name, the tab of its renderer loaded.
    // False when the index names no vector layer of the map.
    bool Startup();
    // Changing tab: description, then load from the renderer or defaults.
    void selectTab(int tab);
    // Apply: the current tab's rule given to the layer, the layer renamed, the map redrawn.
    void apply();

    // "Reset legend" of the unique values: false when the user declined (over 100 values) or
    // the field is not the layer's.
    bool resetUniqueLegend(YesNoPrompt& question);
    void resetClassLegend();
    void resetElevationLegend();
    // `InitZRenderer`: empties the elevation legend and disables Apply and OK.
    void InitZRenderer();
    // `PopulateExistingCBlegend`: the class legend from the layer's class-break renderer.
    void PopulateExistingCBlegend();

    // Dialog state.
    QString caption;
    QString txtLayerName;
    QString lblPanelDesc;
    int tab = SingleTab;
    bool elevationEnabled = false;
    bool applyEnabled = true;                 // Apply and OK
    SymbolType symbolType = SymbolType::Fill; // of the layer's shapes
    QStringList allFields;                    // every field of the table
    QStringList numericFields;                // "FeatureID", then the fields of type 3 or 5

    struct Single {
        OleColor color = 0;
        int style = 0;
        QString size = QStringLiteral("1");
        OleColor outlineColor = 0;
        bool drawOutlines = true;
        int rotation = 0; // slider 0 .. 360
        QString fontName = QStringLiteral("Arial");
        int character = 65;
    } single;

    struct Unique {
        QString field;
        bool drawOutlines = true;
        std::shared_ptr<ValueMapRenderer> renderer;
        QString legendCaption;
        QStringList legend;
    } unique;

    struct Classes {
        QString field;
        int classes = 5;           // 2 .. 12
        OleColor start = 0xC0C0FF; // light red
        OleColor end = 0x000080;   // dark red
        bool drawOutlines = true;
        std::shared_ptr<ClassBreaksRenderer> renderer;
        QStringList legend;
    } classes;

    struct Labels {
        QString field;
        int hAlign = 1; // "Left", "Center", "Right"
        int vAlign = 1; // "Top", "Center", "Bottom"
        QFont font = QFont(QStringLiteral("MS Sans Serif"), 10);
        OleColor color = 0;
        int rotation = 0; // slider 0 .. 359
        QString xOffsetField;
        QString yOffsetField;
        bool drawFeatures = false;
        bool allowDuplicates = false;
        bool splined = true;
        bool flip = false;
    } labels;

    struct Placer {
        QString field;
        QFont font = QFont(QStringLiteral("MS Sans Serif"), 10);
        OleColor textColor = 0;
        int height = 500;  // slider 1 .. 1000
        int placement = 0; // "Place on", "Place above", "Place below"
        bool drawFeatures = true;
        bool allowDuplicates = false;
        bool mask = false;
        OleColor maskColor = 0xFFFFFF;
    } placer;

    struct Elevation {
        int classes = 5; // 2 .. 20
        OleColor start = 0xC0C0FF;
        OleColor end = 0x000080;
        int calculation = -1; // ZValueCalculation of a loaded renderer; -1 none shown
        std::shared_ptr<ZRenderer> renderer;
        QStringList legend;
    } elevation;

    MapLayerPtr layer() const { return mLayer; }
    // Label height in map units for a slider position: (1001 - slider) x width / 10000.
    double labelHeightFor(int slider) const;

private:
    void loadSingle(bool fromSymbol);
    void loadTab(int tab);
    void setDefaults(int tab);
    void outlineRule(SymbolListRenderer& r, bool on) const;
    double layerWidth() const;

    MapView* mMap = nullptr;
    int mIndex = -1;
    MapLayerPtr mLayer;
};

} // namespace fenmap
