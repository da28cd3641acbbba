// The layer symbology dialog's model.
#include "output/symbology/symbologymodel.h"

#include "frame/mapsurface.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fenmap {

namespace {

constexpr OleColor kGreen = 0x00FF00;
constexpr OleColor kBlue = 0xFF0000;
constexpr OleColor kLightGrey = 12632256;

// Formats legend break values with two decimals, e.g. 3.14159 becomes "3.14".
QString number00(double v) {
    return QString::number(v, 'f', 2);
}

// Converts the horizontal alignment combo index to the symbol's alignment code: index 0 gives 3,
// index 2 gives 4, and any other index, including 1, gives 5.
int alignCodeH(int index) {
    return index == 0 ? 3 : index == 2 ? 4 : 5; // left 3, right 4, centre 5
}
// Converts the vertical combo index the same way: 0 gives 1, 2 gives 2, and anything else gives 5.
int alignCodeV(int index) {
    return index == 0 ? 1 : index == 2 ? 2 : 5; // top 1, bottom 2, centre 5
}
// Inverse of alignCodeH; any code other than 3 or 4 shows as the middle entry, so indices 0 to 2
// survive a round trip.
int alignIndexH(int code) {
    return code == 3 ? 0 : code == 4 ? 2 : 1;
}
int alignIndexV(int code) {
    return code == 1 ? 0 : code == 2 ? 2 : 1;
}
// The slider holds 360 minus the rounded rotation, with 0 kept as 0. For example, a rotation of
// 45.4 rounds to 45 and is stored as 315.
int sliderOf(double rotation) {
    const int r = static_cast<int>(std::lround(rotation));
    return r == 0 ? 0 : 360 - r;
}
// Inverse of sliderOf: 315 gives back 45.0, and 0 stays 0.0.
double rotationOf(int slider) {
    return slider == 0 ? 0.0 : 360.0 - slider;
}

// Maps a tab to the renderer kind it edits. Every tab not listed, SingleTab included, yields Z, so
// callers must handle SingleTab themselves; Startup's loop and selectTab both do.
RendererKind kindOfTab(int tab) {
    switch (tab) {
    case LayerSymbologyModel::UniqueTab:
        return RendererKind::ValueMap;
    case LayerSymbologyModel::ClassesTab:
        return RendererKind::ClassBreaks;
    case LayerSymbologyModel::LabelsTab:
        return RendererKind::Label;
    case LayerSymbologyModel::PlacerTab:
        return RendererKind::LabelPlacer;
    default:
        return RendererKind::Z;
    }
}

} // namespace

// Captions are indexed by tab number, so their order must follow the tab constants. An
// out-of-range tab gives an empty string.
QString LayerSymbologyModel::tabCaption(int tab) {
    static const char* const captions[kTabCount] = {"Single",     "Unique",    "Classes",
                                                    "Std labels", "Adv label", "Elevation"};
    return tab >= 0 && tab < kTabCount ? QString::fromLatin1(captions[tab]) : QString();
}

// Same indexing and out-of-range rule as tabCaption.
QString LayerSymbologyModel::tabDescription(int tab) {
    static const char* const texts[kTabCount] = {
        "The Single Symbol classification displays all the features in a layer with the same "
        "symbol.",
        "The Unique Values classification displays features by applying a symbol to each unique "
        "value for a specified field.",
        "The Class Breaks classification applies symbols to a set of discrete values.",
        "The Standard Labels classification draws text for a specified field.",
        "The No Overlapping Labels classication draws text for a specified field and attempts to "
        "resolve overlapping and crowding of labels.",
        "The Elevation classification draws features according to their Z values, if the data "
        "supports it."};
    return tab >= 0 && tab < kTabCount ? QString::fromLatin1(texts[tab]) : QString();
}

// Fill is reached both for SymbolType::Fill and through the fall-through after the switch.
QStringList LayerSymbologyModel::styleNames(SymbolType type) {
    switch (type) {
    case SymbolType::Marker:
        return {"Circle marker", "Square marker", "Triangle marker", "Cross marker",
                "TrueType marker"};
    case SymbolType::Line:
        return {"Solid line", "Dash line", "Dot line", "Dash dot line", "Dash dot dot line"};
    case SymbolType::Fill:
        break;
    }
    return {"Solid fill",      "Transparent fill",  "Horizontal fill", "Vertical fill",
            "Upward diagonal", "Downward diagonal", "Cross fill",      "Diagonal cross fill",
            "Light gray fill", "Gray fill",         "Dark gray fill"};
}

// mLayer is cleared first, so a failed Startup leaves no layer and apply and the reset methods do
// nothing. Returns false without a map or when the indexed layer is not a vector layer.
bool LayerSymbologyModel::Startup() {
    mLayer = nullptr;
    if (!mMap)
        return false;
    const LayerPtr l = mMap->layer(mIndex);
    if (!l || l->layerType() != LayerType::Vector)
        return false;
    mLayer = std::static_pointer_cast<MapLayer>(l);
    caption = QStringLiteral("Symbol properties for the ") + mLayer->name().toUpper() +
              QStringLiteral(" layer.");
    txtLayerName = mLayer->name();
    // Points and multipoints get markers, lines get lines, and every other shape type gets fills.
    switch (mLayer->shapeType()) {
    case ShapeType::Point:
    case ShapeType::MultiPoint:
        symbolType = SymbolType::Marker;
        break;
    case ShapeType::Line:
        symbolType = SymbolType::Line;
        break;
    default:
        symbolType = SymbolType::Fill;
        break;
    }
    allFields.clear();
    // numericFields always starts with FeatureID, followed by the table's Long and Double fields,
    // while allFields holds only table fields.
    numericFields = QStringList{QStringLiteral("FeatureID")};
    const TableDesc desc = mLayer->tableDesc();
    for (int i = 0; i < desc.fieldCount(); ++i) {
        allFields << desc.fieldName(i);
        if (desc.fieldType(i) == FieldType::Long || desc.fieldType(i) == FieldType::Double)
            numericFields << desc.fieldName(i);
    }
    elevationEnabled = mLayer->zRange().has_value();
    // Per-tab state is reset so nothing carries over from a previously shown layer.
    unique = Unique{};
    classes = Classes{};
    labels = Labels{};
    placer = Placer{};
    elevation = Elevation{};

    const RendererPtr r = mMap->renderer(mIndex);
    int start = SingleTab;
    // The start tab is the last tab whose kind matches the current renderer; Elevation counts only
    // when the layer has a z-range. With no renderer or no match, Single is used.
    if (r) {
        for (int t = UniqueTab; t < kTabCount; ++t)
            if (r->kind() == kindOfTab(t) && (t != ElevationTab || elevationEnabled))
                start = t;
    }
    selectTab(start);
    return true;
}

// Out-of-range tabs, and Elevation on a layer without a z-range, are ignored and leave the current
// tab unchanged.
void LayerSymbologyModel::selectTab(int t) {
    if (t < 0 || t >= kTabCount || (t == ElevationTab && !elevationEnabled))
        return;
    tab = t;
    lblPanelDesc = tabDescription(t);
    // Apply is enabled before loading because setDefaults switches it back off for Unique, Classes
    // and Elevation.
    applyEnabled = true;
    const RendererPtr r = mMap && mLayer ? mMap->renderer(mIndex) : nullptr;
    // Single loads from the layer symbol only when the layer has no renderer. Any other tab loads
    // the current renderer when its kind matches and otherwise falls back to defaults.
    const bool ofKind = t == SingleTab ? !r : (r && r->kind() == kindOfTab(t));
    if (ofKind)
        loadTab(t);
    else
        setDefaults(t);
}

// With fromSymbol and an existing symbol, the layer symbol's values are copied, and its rotation
// is converted to slider form. Otherwise Single is reset to defaults for the symbol type.
void LayerSymbologyModel::loadSingle(bool fromSymbol) {
    const Symbol* s = mMap ? mMap->symbolOf(mIndex) : nullptr;
    if (fromSymbol && s) {
        single.color = s->color();
        single.style = s->style();
        // Size is kept as text for the edit box; apply parses it back and falls back on bad input.
        single.size = QString::number(s->size());
        single.outlineColor = s->outlineColor();
        single.drawOutlines = s->outline();
        single.rotation = sliderOf(s->rotation());
        single.fontName = s->fontName();
        single.character = s->characterIndex();
        return;
    }
    single = Single{};
    switch (symbolType) {
    case SymbolType::Marker:
        single.color = kGreen;
        single.style = static_cast<int>(MarkerStyle::Square);
        single.size = QStringLiteral("5");
        break;
    case SymbolType::Line:
        single.color = kBlue;
        single.style = static_cast<int>(LineStyle::Solid);
        single.size = QStringLiteral("1");
        break;
    case SymbolType::Fill:
        single.color = kLightGrey;
        single.outlineColor = 0;
        single.style = static_cast<int>(FillStyle::Solid);
        single.size = QStringLiteral("1");
        single.drawOutlines = true;
        break;
    }
}

// Precondition: the current renderer's kind matches t, which selectTab checks, because the casts
// below do not check the kind.
void LayerSymbologyModel::loadTab(int t) {
    const RendererPtr r = mMap->renderer(mIndex);
    switch (t) {
    case SingleTab:
        loadSingle(true);
        break;
    case UniqueTab: {
        auto vm = std::static_pointer_cast<ValueMapRenderer>(r);
        unique.renderer = vm;
        unique.field = vm->field();
        // The outline setting comes from the first symbol; a renderer with no symbols shows
        // outlines on.
        unique.drawOutlines = vm->symbolCount() > 0 ? vm->symbol(0).outline() : true;
        unique.legendCaption = mLayer->name().toUpper() + QStringLiteral(" - ") + vm->field();
        unique.legend.clear();
        for (int i = 0; i < vm->valueCount(); ++i)
            unique.legend << vm->value(i);
        break;
    }
    case ClassesTab:
        PopulateExistingCBlegend();
        break;
    case LabelsTab: {
        auto lr = std::static_pointer_cast<LabelRenderer>(r);
        labels.field = lr->field();
        labels.hAlign = alignIndexH(lr->symbol().horizontalAlignment());
        labels.vAlign = alignIndexV(lr->symbol().verticalAlignment());
        labels.font = lr->symbol().font();
        labels.color = lr->symbol().color();
        labels.rotation = sliderOf(lr->symbol().rotation());
        labels.xOffsetField = lr->xOffsetField();
        labels.yOffsetField = lr->yOffsetField();
        labels.drawFeatures = lr->drawBackground();
        labels.allowDuplicates = lr->allowDuplicates();
        labels.splined = lr->splinedText();
        labels.flip = lr->flip();
        break;
    }
    case PlacerTab: {
        auto lp = std::static_pointer_cast<LabelPlacer>(r);
        placer.field = lp->field();
        placer.font = lp->defaultSymbol().font();
        placer.textColor = lp->defaultSymbol().color();
        // This is the inverse of labelHeightFor. With a layer width of 20000 the unit is 2, so a
        // height of 1000 gives 1001 - 500 = 501. An empty extent gives unit 0, and the slider then
        // sits at 500.
        const double unit = layerWidth() / 10000;
        placer.height = unit > 0 ? std::clamp(static_cast<int>(std::lround(
                                                  1001 - lp->defaultSymbol().height() / unit)),
                                              1, 1000)
                                 : 500;
        // Above maps to 1 and below to 2; anything else counts as placing on the feature (0).
        placer.placement = lp->placeAbove() ? 1 : lp->placeBelow() ? 2 : 0;
        placer.drawFeatures = lp->drawBackground();
        placer.allowDuplicates = lp->allowDuplicates();
        placer.mask = lp->maskLabels();
        placer.maskColor = lp->maskColor();
        break;
    }
    case ElevationTab: {
        auto z = std::static_pointer_cast<ZRenderer>(r);
        elevation.renderer = z;
        // n breaks make n + 1 classes. The start and end colours change only when the renderer has
        // symbols and otherwise keep their previous values.
        elevation.classes = z->breakCount() + 1;
        elevation.calculation = static_cast<int>(z->valueCalculation());
        if (z->symbolCount() > 0) {
            elevation.start = z->symbol(0).color();
            elevation.end = z->symbol(z->symbolCount() - 1).color();
        }
        elevation.legend.clear();
        const int n = z->breakCount();
        // n breaks give n + 1 rows, and zero breaks give an empty legend. For example, breaks 10
        // and 20 give "Less Than 10.00", "10.00 - 20.00" and "Greater Than 20.00".
        for (int i = 0; i <= n && n > 0; ++i) {
            if (i == 0)
                elevation.legend << QStringLiteral("Less Than ") + number00(z->breakValue(0));
            else if (i == n)
                elevation.legend << QStringLiteral("Greater Than ") +
                                        number00(z->breakValue(n - 1));
            else
                elevation.legend << number00(z->breakValue(i - 1)) + QStringLiteral(" - ") +
                                        number00(z->breakValue(i));
        }
        break;
    }
    default:
        break;
    }
}

// Unique and Classes keep Apply disabled until a legend is built. The Labels and Placer defaults
// can be applied as they are.
void LayerSymbologyModel::setDefaults(int t) {
    switch (t) {
    case SingleTab:
        loadSingle(false);
        break;
    case UniqueTab:
        unique = Unique{};
        applyEnabled = false;
        break;
    case ClassesTab:
        classes = Classes{};
        applyEnabled = false;
        break;
    case LabelsTab:
        labels = Labels{};
        break;
    case PlacerTab:
        placer = Placer{};
        break;
    case ElevationTab:
        InitZRenderer();
        break;
    default:
        break;
    }
}

// A calculation of -1 makes apply leave the renderer's value calculation untouched. The class
// count and the colours are kept for the next reset.
void LayerSymbologyModel::InitZRenderer() {
    elevation.legend.clear();
    elevation.renderer = nullptr;
    elevation.calculation = -1;
    applyEnabled = false;
}

// Returns early without touching the classes state when the renderer is not class breaks. The top
// row here reads ">=", where the elevation legend says "Greater Than".
void LayerSymbologyModel::PopulateExistingCBlegend() {
    const RendererPtr r = mMap ? mMap->renderer(mIndex) : nullptr;
    if (!r || r->kind() != RendererKind::ClassBreaks)
        return;
    auto cb = std::static_pointer_cast<ClassBreaksRenderer>(r);
    classes.renderer = cb;
    classes.field = cb->field();
    classes.classes = cb->breakCount() + 1;
    if (cb->symbolCount() > 0) {
        classes.drawOutlines = cb->symbol(0).outline();
        classes.start = cb->symbol(0).color();
        classes.end = cb->symbol(cb->symbolCount() - 1).color();
    }
    classes.legend.clear();
    const int n = cb->breakCount();
    for (int i = 0; i <= n && n > 0; ++i) {
        if (i == 0)
            classes.legend << QStringLiteral("Less than ") + number00(cb->breakValue(0));
        else if (i == n)
            classes.legend << QStringLiteral(">= ") + number00(cb->breakValue(n - 1));
        else
            classes.legend << number00(cb->breakValue(i - 1)) + QStringLiteral(" - ") +
                                  number00(cb->breakValue(i));
    }
}

// Returns false when the field is not in the table, when there are no records, or when more than
// 100 distinct values exist and the user declines; exactly 100 values asks nothing.
bool LayerSymbologyModel::resetUniqueLegend(YesNoPrompt& question) {
    if (!mLayer || mLayer->tableDesc().indexOf(unique.field) < 0)
        return false;
    const RecordsetPtr rs = mLayer->records();
    if (!rs)
        return false;
    const QStringList values = rs->distinctValues(unique.field);
    if (values.size() > 100 &&
        !question.askYesNo(QStringLiteral("Number of unique values is greater than 100.  Would you "
                                          "like to continue?"),
                           QStringLiteral("Unique values")))
        return false;
    // A new renderer gets one value per distinct value, and the legend lists the same values in
    // the same order.
    auto vm = std::make_shared<ValueMapRenderer>();
    vm->setSymbolType(symbolType);
    vm->setField(unique.field);
    vm->setValueCount(static_cast<int>(values.size()));
    for (int i = 0; i < values.size(); ++i)
        vm->setValue(i, values[i]);
    unique.renderer = vm;
    unique.legendCaption = mLayer->name().toUpper() + QStringLiteral(" - ") + unique.field;
    unique.legend = values;
    applyEnabled = true;
    return true;
}

// An empty field falls back to the first numeric field, which is FeatureID because Startup always
// puts it first. The class count is clamped to 2..12 and written back.
void LayerSymbologyModel::resetClassLegend() {
    if (!mLayer)
        return;
    if (classes.field.isEmpty())
        classes.field = numericFields.value(0);
    const int n = std::clamp(classes.classes, 2, 12);
    classes.classes = n;
    // The field's values only, without reading the layer's shapes.
    const RecordsetPtr rs = mLayer->records();
    const std::optional<FieldStatistics> stats =
        rs ? rs->calculateStatistics(classes.field) : std::nullopt;
    // Missing statistics, or a minimum and maximum that are inverted, NaN or infinite, leave the
    // previous renderer, legend and Apply state as they were.
    if (!stats)
        return;
    const double lo = stats->minimum, hi = stats->maximum;
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return;
    auto cb = std::make_shared<ClassBreaksRenderer>();
    cb->setSymbolType(symbolType);
    cb->setField(classes.field);
    cb->setBreakCount(n - 1);
    // Breaks are equally spaced. For lo = 0, hi = 100 and n = 4 they are 25, 50 and 75, and the
    // legend reads "Less than 25.00", "25.00 - 50.00", "50.00 - 75.00" and ">= 75.00". When lo ==
    // hi, every break equals lo.
    for (int i = 0; i < n - 1; ++i)
        cb->setBreak(i, lo + (i + 1) * (hi - lo) / n);
    cb->rampColors(classes.start, classes.end);
    classes.renderer = cb;
    classes.legend.clear();
    for (int i = 0; i < n; ++i) {
        if (i == 0)
            classes.legend << QStringLiteral("Less than ") + number00(cb->breakValue(0));
        else if (i == n - 1)
            classes.legend << QStringLiteral(">= ") + number00(cb->breakValue(n - 2));
        else
            classes.legend << number00(cb->breakValue(i - 1)) + QStringLiteral(" - ") +
                                  number00(cb->breakValue(i));
    }
    applyEnabled = true;
}

// Needs the layer's z-range and otherwise changes nothing. The class count is clamped to 2..20 and
// written back; the value calculation is not set here.
void LayerSymbologyModel::resetElevationLegend() {
    if (!mLayer)
        return;
    const auto range = mLayer->zRange();
    if (!range)
        return;
    const int n = std::clamp(elevation.classes, 2, 20);
    elevation.classes = n;
    auto z = std::make_shared<ZRenderer>();
    z->setSymbolType(symbolType);
    z->setBreakCount(n - 1);
    // For lowest 0, highest 30 and n = 3 the breaks are 10 and 20, giving "Less Than 10.00",
    // "10.00 - 20.00" and "Greater Than 20.00".
    for (int k = 1; k <= n - 1; ++k)
        z->setBreak(k - 1, range->lowest + k * (range->highest - range->lowest) / n);
    z->rampColors(elevation.start, elevation.end);
    elevation.renderer = z;
    elevation.legend.clear();
    for (int i = 0; i < n; ++i) {
        if (i == 0)
            elevation.legend << QStringLiteral("Less Than ") + number00(z->breakValue(0));
        else if (i == n - 1)
            elevation.legend << QStringLiteral("Greater Than ") + number00(z->breakValue(n - 2));
        else
            elevation.legend << number00(z->breakValue(i - 1)) + QStringLiteral(" - ") +
                                    number00(z->breakValue(i));
    }
    applyEnabled = true;
}

// Only fill symbols are changed. With outlines on, each symbol's outline colour becomes 0; with
// outlines off, it becomes the symbol's own fill colour.
void LayerSymbologyModel::outlineRule(SymbolListRenderer& r, bool on) const {
    if (symbolType != SymbolType::Fill)
        return;
    for (int i = 0; i < r.symbolCount(); ++i) {
        Symbol& s = r.symbol(i);
        s.setOutline(on);
        s.setOutlineColor(on ? 0 : s.color());
    }
}

// Measures the extent in the map's coordinate system when the map is set and has one. An empty
// extent gives 0, which makes labelHeightFor return 0.
double LayerSymbologyModel::layerWidth() const {
    if (!mLayer)
        return 0;
    const Rectangle e = layerExtentIn(*mLayer, mMap ? mMap->coordinateSystem().get() : nullptr);
    return e.isEmpty() ? 0.0 : e.width();
}

// Slider 1 gives 1000 units of a ten-thousandth of the width, and slider 1000 gives one unit. For
// a width of 20000, slider 501 gives 500 × 2 = 1000.
double LayerSymbologyModel::labelHeightFor(int slider) const {
    return (1001 - slider) * (layerWidth() / 10000);
}

// Does nothing without a map or layer, or while Apply is disabled, for example before a Unique or
// Classes legend has been built.
void LayerSymbologyModel::apply() {
    if (!mMap || !mLayer || !applyEnabled)
        return;
    switch (tab) {
    case SingleTab: {
        // The renderer is cleared first so that the layer symbol below is what draws the layer.
        mMap->setRenderer(mIndex, nullptr);
        Symbol* s = mMap->layerSymbol(mIndex);
        if (!s)
            break;
        s->setSymbolType(symbolType);
        s->setColor(single.color);
        s->setStyle(single.style);
        bool numeric = false;
        // The text is trimmed, so " 3 " parses as 3. Non-numeric or non-finite text falls back to
        // 5 for markers and 1 for other types.
        const double size = single.size.trimmed().toDouble(&numeric);
        s->setSize(numeric && std::isfinite(size) ? size
                                                  : (symbolType == SymbolType::Marker ? 5.0 : 1.0));
        if (symbolType == SymbolType::Marker) {
            s->setRotation(rotationOf(single.rotation));
            // The font and character are written only for the TrueType marker style.
            if (single.style == static_cast<int>(MarkerStyle::TrueType)) {
                s->setFontName(single.fontName);
                s->setCharacterIndex(single.character);
            }
        }
        if (symbolType == SymbolType::Fill) {
            s->setOutline(single.drawOutlines);
            // Same rule as outlineRule, but with the chosen outline colour instead of 0.
            s->setOutlineColor(single.drawOutlines ? single.outlineColor : single.color);
        }
        break;
    }
    case UniqueTab:
        // Applies only once a renderer has been loaded or built; otherwise the map keeps its
        // current renderer.
        if (unique.renderer) {
            unique.renderer->setSymbolType(symbolType);
            outlineRule(*unique.renderer, unique.drawOutlines);
            mMap->setRenderer(mIndex, unique.renderer);
        }
        break;
    case ClassesTab:
        if (classes.renderer) {
            classes.renderer->setSymbolType(symbolType);
            outlineRule(*classes.renderer, classes.drawOutlines);
            mMap->setRenderer(mIndex, classes.renderer);
        }
        break;
    case LabelsTab: {
        // A fresh label renderer is built from the tab's fields on every apply.
        auto lr = std::make_shared<LabelRenderer>();
        lr->setField(labels.field);
        lr->symbol().setHorizontalAlignment(alignCodeH(labels.hAlign));
        lr->symbol().setVerticalAlignment(alignCodeV(labels.vAlign));
        lr->symbol().setFont(labels.font);
        lr->symbol().setColor(labels.color);
        lr->symbol().setRotation(rotationOf(labels.rotation));
        lr->setXOffsetField(labels.xOffsetField);
        lr->setYOffsetField(labels.yOffsetField);
        lr->setDrawBackground(labels.drawFeatures);
        lr->setAllowDuplicates(labels.allowDuplicates);
        lr->setSplinedText(labels.splined);
        lr->setFlip(labels.flip);
        mMap->setRenderer(mIndex, lr);
        break;
    }
    case PlacerTab: {
        auto lp = std::make_shared<LabelPlacer>();
        lp->setField(placer.field);
        lp->defaultSymbol().setFont(placer.font);
        lp->defaultSymbol().setColor(placer.textColor);
        // The slider value is clamped to 1..1000 before it is converted to a height.
        lp->defaultSymbol().setHeight(labelHeightFor(std::clamp(placer.height, 1, 1000)));
        // Exactly one of the three flags is set for placements 0 to 2.
        lp->setPlaceOn(placer.placement == 0);
        lp->setPlaceAbove(placer.placement == 1);
        lp->setPlaceBelow(placer.placement == 2);
        lp->setDrawBackground(placer.drawFeatures);
        lp->setAllowDuplicates(placer.allowDuplicates);
        lp->setMaskLabels(placer.mask);
        if (placer.mask)
            lp->setMaskColor(placer.maskColor);
        mMap->setRenderer(mIndex, lp);
        break;
    }
    case ElevationTab:
        if (elevation.renderer) {
            elevation.renderer->setSymbolType(symbolType);
            // A calculation of -1, set by InitZRenderer, leaves the renderer's own value
            // calculation in place.
            if (elevation.calculation >= 0)
                elevation.renderer->setValueCalculation(
                    static_cast<ZValueCalculation>(elevation.calculation));
            mMap->setRenderer(mIndex, elevation.renderer);
        }
        break;
    default:
        break;
    }
    // The layer name is written on every apply that passes the first check, whatever the tab and
    // even when no renderer was set, and then the map is refreshed.
    mLayer->setName(txtLayerName);
    mMap->refresh();
}

} // namespace fenmap
