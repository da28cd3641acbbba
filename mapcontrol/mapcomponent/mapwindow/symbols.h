// Symbols of the map component: how a shape or a text is drawn.
//
// Colours are 32-bit values with red in the low byte (0x00BBGGRR); a value with the top bit
// set (0x80000000 | n) names system colour n of the palette (0x8000000A is the border colour
// of the active window). Sizes of markers, lines and outlines are in screen pixels at 96 dpi;
// a painter on another device (printer, enlarged export) scales them by its pixel ratio.
// Style codes are the component's own numbering, listed with each enum below; a code outside
// the list draws as code 0.
#pragma once

#include "mapcomponent/shapes.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QString>
#include <cstdint>

class QPainter;

namespace fenmap {

using OleColor = std::uint32_t;

// Builds a colour value from its components (the RGB() of the platform).
constexpr OleColor rgb(int r, int g, int b) {
    return static_cast<OleColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The colour a value stands for; system colours are looked up in the application palette.
QColor toQColor(OleColor value);
// The value of an opaque colour (the alpha channel is dropped).
OleColor fromQColor(const QColor& colour);

// What a symbol draws: markers for points, lines, and fills for areas (polygons, rectangles,
// ellipses). The numbers are the component's symbol types (0, 1, 2).
enum class SymbolType : int { Marker = 0, Line = 1, Fill = 2 };

// Marker styles 0-4: "Circle marker", "Square marker", "Triangle marker", "Cross marker",
// "TrueType marker" (the character `characterIndex` of the font `fontName`).
enum class MarkerStyle : int { Circle = 0, Square = 1, Triangle = 2, Cross = 3, TrueType = 4 };
// Line styles 0-4: "Solid line", "Dash line", "Dot line", "Dash dot line", "Dash dot dot line".
enum class LineStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };
// Fill styles 0-10: "Solid fill", "Transparent fill", "Horizontal fill", "Vertical fill",
// "Upward diagonal", "Downward diagonal", "Cross fill", "Diagonal cross fill",
// "Light gray fill", "Gray fill", "Dark gray fill". Hatches and grey screens are drawn in the
// symbol's colour over whatever lies below.
enum class FillStyle : int {
    Solid = 0,
    Transparent = 1,
    Horizontal = 2,
    Vertical = 3,
    UpwardDiagonal = 4,
    DownwardDiagonal = 5,
    Cross = 6,
    DiagonalCross = 7,
    LightGray = 8,
    Gray = 9,
    DarkGray = 10,
};
constexpr int kMarkerStyleCount = 5;
constexpr int kLineStyleCount = 5;
constexpr int kFillStyleCount = 11;

class Symbol {
public:
    Symbol() = default;
    explicit Symbol(SymbolType type) : mType(type) {}

    SymbolType symbolType() const { return mType; }
    void setSymbolType(SymbolType type) { mType = type; }
    OleColor color() const { return mColor; }
    void setColor(OleColor c) { mColor = c; }
    // Outline of fills and markers (fills: the outline flag and colour; lines ignore both).
    OleColor outlineColor() const { return mOutlineColor; }
    void setOutlineColor(OleColor c) { mOutlineColor = c; }
    bool outline() const { return mOutline; }
    void setOutline(bool on) { mOutline = on; }
    // Marker size, line width or fill outline width, in pixels; values below 0 count as 0.
    double size() const { return mSize; }
    void setSize(double size) { mSize = size; }
    // Style code of the symbol type (MarkerStyle, LineStyle or FillStyle).
    int style() const { return mStyle; }
    void setStyle(int style) { mStyle = style; }
    // Marker rotation in degrees, counter-clockwise.
    double rotation() const { return mRotation; }
    void setRotation(double degrees) { mRotation = degrees; }
    // Font and character code of a TrueType marker.
    QString fontName() const { return mFontName; }
    void setFontName(const QString& name) { mFontName = name; }
    int characterIndex() const { return mCharacter; }
    void setCharacterIndex(int code) { mCharacter = code; }

    // Qt equivalents of the style codes (a pen for lines and outlines, a brush for fills).
    QPen linePen(double pixelRatio = 1.0) const;
    QPen outlinePen(double pixelRatio = 1.0) const;
    QBrush fillBrush() const;

    bool operator==(const Symbol&) const = default;

private:
    SymbolType mType = SymbolType::Marker;
    OleColor mColor = 0;
    OleColor mOutlineColor = 0;
    bool mOutline = true;
    double mSize = 1.0;
    int mStyle = 0;
    double mRotation = 0.0;
    QString mFontName = QStringLiteral("Arial");
    int mCharacter = 65;
};

// Alignment codes of a text symbol. The horizontal setting takes Left, Right, Center (and
// Default, which is Left); the vertical one Top, Bottom, Center and Baseline (and Default,
// which is Top). A point label is placed by these codes relative to its anchor point.
enum class TextAlignment : int {
    Default = 0,
    Top = 1,
    Bottom = 2,
    Left = 3,
    Right = 4,
    Center = 5,
    Baseline = 6,
};

class TextSymbol {
public:
    QFont font() const { return mFont; }
    void setFont(const QFont& font) { mFont = font; }
    OleColor color() const { return mColor; }
    void setColor(OleColor c) { mColor = c; }
    // Text height in map units; 0 (the default) uses the font's point size instead.
    double height() const { return mHeight; }
    void setHeight(double h) { mHeight = h; }
    int horizontalAlignment() const { return mHAlign; }
    void setHorizontalAlignment(int code) { mHAlign = code; }
    int verticalAlignment() const { return mVAlign; }
    void setVerticalAlignment(int code) { mVAlign = code; }
    // Rotation of point texts in degrees, counter-clockwise.
    double rotation() const { return mRotation; }
    void setRotation(double degrees) { mRotation = degrees; }

    bool operator==(const TextSymbol&) const = default;

private:
    QFont mFont = QFont(QStringLiteral("Arial"), 10);
    OleColor mColor = 0;
    double mHeight = 0.0;
    int mHAlign = static_cast<int>(TextAlignment::Center);
    int mVAlign = static_cast<int>(TextAlignment::Center);
    double mRotation = 0.0;
};

// Draws one marker centred on a device position.
void drawMarker(QPainter& painter, QPointF at, const Symbol& symbol, double pixelRatio = 1.0);

// A small picture of the symbol as it looks on the map (legend swatches): a marker, a short
// zig-zag line or a filled box, in a size x size square.
QImage symbolSwatch(const Symbol& symbol, int size);

} // namespace fenmap
