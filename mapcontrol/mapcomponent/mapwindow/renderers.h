// Renderers: the drawing rules a vector layer can carry instead of its single symbol.
//
//   ValueMapRenderer     one symbol per distinct text of a field (unique values)
//   ClassBreaksRenderer  symbols by class of a numeric field: class 0 below break 0, class i
//                        from break i-1 (inclusive) to break i, the last class from the last
//                        break up
//   LabelRenderer        a text from a field at every feature (standard labels)
//   LabelPlacer          texts from a field placed so that no two overlap
//   ZRenderer            symbols by class of the features' Z values, like class breaks
//
// A layer without a renderer draws every feature with its own symbol (single symbol). The
// labelling renderers draw the features with the layer's symbol first when drawBackground()
// ("Draw features") is on. Renderers are shared (RendererPtr); a change shows at the next
// drawing of the map.
#pragma once

#include "mapcomponent/mapwindow/symbols.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace fenmap {

enum class RendererKind : int { ValueMap, ClassBreaks, Label, LabelPlacer, Z };

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual RendererKind kind() const = 0;
};
using RendererPtr = std::shared_ptr<Renderer>;

// Colours the component gives the symbols of a new unique-values renderer: well apart in
// hue, mid saturation; entry i is the same in every run.
OleColor generatedColor(int index);
// Colour k of a ramp of n colours from `start` to `end` (linear in red, green and blue).
OleColor rampColor(OleColor start, OleColor end, int k, int n);

// Symbols of the classifying renderers share this shape of API.
class SymbolListRenderer : public Renderer {
public:
    // The symbol type of every symbol of the list (0 marker, 1 line, 2 fill).
    SymbolType symbolType() const { return mSymbolType; }
    void setSymbolType(SymbolType type);
    int symbolCount() const { return static_cast<int>(mSymbols.size()); }
    // 0-based; an index out of range answers a shared dummy (reads) or is ignored.
    Symbol& symbol(int index);
    const Symbol& symbol(int index) const;
    // Colours the symbols from `start` (first) to `end` (last).
    void rampColors(OleColor start, OleColor end);

protected:
    void resizeSymbols(int n);
    SymbolType mSymbolType = SymbolType::Fill;
    std::vector<Symbol> mSymbols;
};

class ValueMapRenderer : public SymbolListRenderer {
public:
    RendererKind kind() const override { return RendererKind::ValueMap; }
    QString field() const { return mField; }
    void setField(const QString& field) { mField = field; }
    // Number of values; new entries get an empty value and a symbol of generatedColor().
    int valueCount() const { return static_cast<int>(mValues.size()); }
    void setValueCount(int n);
    QString value(int index) const;
    void setValue(int index, const QString& value);
    // Symbol for features whose value is not in the list (drawn only when useDefault()).
    Symbol& defaultSymbol() { return mDefault; }
    const Symbol& defaultSymbol() const { return mDefault; }
    bool useDefault() const { return mUseDefault; }
    void setUseDefault(bool on) { mUseDefault = on; }
    // Index of the value (exact, case-sensitive); -1 when absent.
    int indexOf(const QString& value) const;

private:
    QString mField;
    QStringList mValues;
    Symbol mDefault = Symbol(SymbolType::Fill);
    bool mUseDefault = false;
};

class ClassBreaksRenderer : public SymbolListRenderer {
public:
    RendererKind kind() const override { return RendererKind::ClassBreaks; }
    QString field() const { return mField; }
    void setField(const QString& field) { mField = field; }
    // n breaks make n + 1 classes and symbols.
    int breakCount() const { return static_cast<int>(mBreaks.size()); }
    void setBreakCount(int n);
    double breakValue(int index) const;
    void setBreak(int index, double value);
    // Class of a value (0 .. breakCount()); -1 for NaN.
    int classOf(double value) const;

protected:
    QString mField;
    std::vector<double> mBreaks;
};

// How a feature's Z value is taken from its vertices.
enum class ZValueCalculation : int { Maximum = 0, Minimum = 1, Mean = 2 };

class ZRenderer : public ClassBreaksRenderer {
public:
    RendererKind kind() const override { return RendererKind::Z; }
    ZValueCalculation valueCalculation() const { return mCalc; }
    void setValueCalculation(ZValueCalculation calc) { mCalc = calc; }

private:
    ZValueCalculation mCalc = ZValueCalculation::Mean;
};

class LabelRenderer : public Renderer {
public:
    RendererKind kind() const override { return RendererKind::Label; }
    QString field() const { return mField; }
    void setField(const QString& field) { mField = field; }
    TextSymbol& symbol() { return mSymbol; }
    const TextSymbol& symbol() const { return mSymbol; }
    // Numeric fields whose values move each label, in map units (empty: no offset).
    QString xOffsetField() const { return mXOffsetField; }
    void setXOffsetField(const QString& f) { mXOffsetField = f; }
    QString yOffsetField() const { return mYOffsetField; }
    void setYOffsetField(const QString& f) { mYOffsetField = f; }
    // "Draw features", "Allow duplicates", "Splined text" (texts of lines follow the line)
    // and "Flip" (texts along lines are turned so that they never read upside down).
    bool drawBackground() const { return mDrawBackground; }
    void setDrawBackground(bool on) { mDrawBackground = on; }
    bool allowDuplicates() const { return mAllowDuplicates; }
    void setAllowDuplicates(bool on) { mAllowDuplicates = on; }
    bool splinedText() const { return mSplined; }
    void setSplinedText(bool on) { mSplined = on; }
    bool flip() const { return mFlip; }
    void setFlip(bool on) { mFlip = on; }

private:
    QString mField;
    TextSymbol mSymbol;
    QString mXOffsetField;
    QString mYOffsetField;
    bool mDrawBackground = true;
    bool mAllowDuplicates = true;
    bool mSplined = true;
    bool mFlip = true;
};

class LabelPlacer : public Renderer {
public:
    RendererKind kind() const override { return RendererKind::LabelPlacer; }
    QString field() const { return mField; }
    void setField(const QString& field) { mField = field; }
    // The text symbol; its height() is in map units (0: the font size).
    TextSymbol& defaultSymbol() { return mSymbol; }
    const TextSymbol& defaultSymbol() const { return mSymbol; }
    // Candidate positions, tried in the order on, above, below; a label that fits none of
    // the enabled ones is left out. Polygons are labelled on their label point only.
    bool placeOn() const { return mOn; }
    void setPlaceOn(bool on) { mOn = on; }
    bool placeAbove() const { return mAbove; }
    void setPlaceAbove(bool on) { mAbove = on; }
    bool placeBelow() const { return mBelow; }
    void setPlaceBelow(bool on) { mBelow = on; }
    bool drawBackground() const { return mDrawBackground; }
    void setDrawBackground(bool on) { mDrawBackground = on; }
    bool allowDuplicates() const { return mAllowDuplicates; }
    void setAllowDuplicates(bool on) { mAllowDuplicates = on; }
    // A halo of the mask colour around each text.
    bool maskLabels() const { return mMask; }
    void setMaskLabels(bool on) { mMask = on; }
    OleColor maskColor() const { return mMaskColor; }
    void setMaskColor(OleColor c) { mMaskColor = c; }

private:
    QString mField;
    TextSymbol mSymbol;
    bool mOn = true;
    bool mAbove = false;
    bool mBelow = false;
    bool mDrawBackground = true;
    bool mAllowDuplicates = false;
    bool mMask = false;
    OleColor mMaskColor = 0xFFFFFF;
};

} // namespace fenmap
