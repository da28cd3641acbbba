// Symbol colours, pens and brushes, marker drawing and symbol swatches.
#include "mapcomponent/mapwindow/symbols.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

namespace fenmap {

namespace {

// Windows system colour indexes (GetSysColor) and the palette entries that play their part.
struct SystemColour {
    // The number GetSysColor would take, looked up by toQColor.
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
// The Qt palette entry standing in for each system colour index.
constexpr std::array<SystemColour, 25> kSystemColours{{
    {0, QPalette::Active, QPalette::Mid},              // scroll bar
    {1, QPalette::Active, QPalette::Window},           // desktop
    {2, QPalette::Active, QPalette::Highlight},        // active caption
    {3, QPalette::Inactive, QPalette::Highlight},      // inactive caption
    {4, QPalette::Active, QPalette::Window},           // menu
    {5, QPalette::Active, QPalette::Base},             // window
    {6, QPalette::Active, QPalette::Shadow},           // window frame
    {7, QPalette::Active, QPalette::WindowText},       // menu text
    {8, QPalette::Active, QPalette::Text},             // window text
    {9, QPalette::Active, QPalette::HighlightedText},  // caption text
    {10, QPalette::Active, QPalette::Window},          // active border
    {11, QPalette::Inactive, QPalette::Window},        // inactive border
    {12, QPalette::Active, QPalette::Dark},            // application workspace
    {13, QPalette::Active, QPalette::Highlight},       // highlight
    {14, QPalette::Active, QPalette::HighlightedText}, // highlighted text
    {15, QPalette::Active, QPalette::Button},          // button face
    {16, QPalette::Active, QPalette::Dark},            // button shadow
    {17, QPalette::Disabled, QPalette::Text},          // grey text
    {18, QPalette::Active, QPalette::ButtonText},      // button text
    {19, QPalette::Inactive, QPalette::Text},          // inactive caption text
    {20, QPalette::Active, QPalette::Light},           // button highlight
    {21, QPalette::Active, QPalette::Shadow},          // 3-D dark shadow
    {22, QPalette::Active, QPalette::Midlight},        // 3-D light
    {23, QPalette::Active, QPalette::ToolTipText},     // tooltip text
    {24, QPalette::Active, QPalette::ToolTipBase},     // tooltip background
}};

} // namespace

QColor toQColor(OleColor value) {
    // A value with the high bit set names a system colour by its low byte. 0x80000005 looks up
    // index 5 and gives the active Base colour.
    if (value & 0x80000000u) {
        const int index = static_cast<int>(value & 0xFFu);
        const QPalette palette = QGuiApplication::palette();
        for (const SystemColour& s : kSystemColours) {
            if (s.index == index) {
                return palette.color(s.group, s.role);
            }
        }
        // An index missing from the table falls back to the window colour.
        return palette.color(QPalette::Active, QPalette::Window);
    }
    // Plain values hold red in the low byte, then green, then blue. 0x0000FF is pure red.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

OleColor fromQColor(const QColor& colour) {
    // Only red, green and blue are passed on, so alpha is not kept.
    return rgb(colour.red(), colour.green(), colour.blue());
}

namespace {

Qt::PenStyle penStyleOf(int style) {
    // Any value that is not a known dashed style draws a solid line.
    switch (static_cast<LineStyle>(style)) {
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::DashDot:
        return Qt::DashDotLine;
    case LineStyle::DashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// Sizes beyond a few thousand pixels draw nothing sensible and only slow the rasteriser.
double widthOf(double size, double pixelRatio) {
    // NaN, infinite, zero and negative sizes give 0, which callers treat as nothing to draw. The
    // cap applies before scaling: size 10000 at ratio 2 gives 8192.
    return std::isfinite(size) && size > 0 ? std::min(size, 4096.0) * pixelRatio : 0.0;
}

} // namespace

QPen Symbol::linePen(double pixelRatio) const {
    const double w = widthOf(mSize, pixelRatio);
    if (w <= 0) {
        return Qt::NoPen;
    }
    // Any positive width is kept at least one device pixel, so hairline sizes stay visible.
    QPen pen(toQColor(mColor), std::max(w, 1.0), penStyleOf(mStyle), Qt::RoundCap, Qt::RoundJoin);
    if (pen.style() != Qt::SolidLine) {
        // Qt scales dash patterns by the pen width; a 1-pixel dash pattern stays readable on
        // thick lines when the caps are flat.
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

QPen Symbol::outlinePen(double pixelRatio) const {
    if (!mOutline) {
        return Qt::NoPen;
    }
    const double w = widthOf(mSize, pixelRatio);
    // Even a size of 0 gets an outline of one logical pixel, because the width is at least
    // pixelRatio.
    return QPen(toQColor(mOutlineColor), std::max(w, pixelRatio), Qt::SolidLine, Qt::SquareCap,
                Qt::MiterJoin);
}

QBrush Symbol::fillBrush() const {
    const QColor c = toQColor(mColor);
    // mStyle is read as a fill style here and as a line or marker style elsewhere, and unknown
    // values give a solid brush.
    switch (static_cast<FillStyle>(mStyle)) {
    case FillStyle::Transparent:
        return Qt::NoBrush;
    case FillStyle::Horizontal:
        return QBrush(c, Qt::HorPattern);
    case FillStyle::Vertical:
        return QBrush(c, Qt::VerPattern);
    case FillStyle::UpwardDiagonal:
        return QBrush(c, Qt::BDiagPattern); // lines rising to the right: "/"
    case FillStyle::DownwardDiagonal:
        return QBrush(c, Qt::FDiagPattern); // lines falling to the right: "\"
    case FillStyle::Cross:
        return QBrush(c, Qt::CrossPattern);
    case FillStyle::DiagonalCross:
        return QBrush(c, Qt::DiagCrossPattern);
    case FillStyle::LightGray:
        return QBrush(c, Qt::Dense6Pattern); // 12 % of the pixels
    case FillStyle::Gray:
        return QBrush(c, Qt::Dense4Pattern); // 50 %
    case FillStyle::DarkGray:
        return QBrush(c, Qt::Dense2Pattern); // 88 %
    default:
        return QBrush(c);
    }
}

void drawMarker(QPainter& painter, QPointF at, const Symbol& symbol, double pixelRatio) {
    const double size = widthOf(symbol.size(), pixelRatio);
    // A non-finite point would move the painter to a position where nothing sensible can be drawn,
    // so such markers are dropped.
    if (size <= 0 || !std::isfinite(at.x()) || !std::isfinite(at.y())) {
        return;
    }
    const QColor colour = toQColor(symbol.color());
    // save and restore keep the translation and rotation out of the caller's painter state.
    painter.save();
    painter.translate(at);
    if (symbol.rotation() != 0 && std::isfinite(symbol.rotation())) {
        painter.rotate(-symbol.rotation()); // Qt turns clockwise on screen
    }
    // Every shape is centred on the origin, so h is the half-extent. A size of 20 draws a square
    // from -10 to 10.
    const double h = size / 2;
    const QPen outline =
        symbol.outline() ? QPen(toQColor(symbol.outlineColor()), pixelRatio) : QPen(Qt::NoPen);
    switch (static_cast<MarkerStyle>(symbol.style())) {
    case MarkerStyle::Square:
        painter.setPen(outline);
        painter.setBrush(colour);
        painter.drawRect(QRectF(-h, -h, size, size));
        break;
    case MarkerStyle::Triangle: {
        painter.setPen(outline);
        painter.setBrush(colour);
        const QPolygonF tri{QPointF(0, -h), QPointF(h, h), QPointF(-h, h)};
        painter.drawPolygon(tri);
        break;
    }
    case MarkerStyle::Cross:
        // The stroke is an eighth of the marker, but never thinner than one logical pixel. A
        // 40-pixel cross gets 5-pixel strokes.
        painter.setPen(QPen(colour, std::max(pixelRatio, size / 8), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(-h, 0), QPointF(h, 0));
        painter.drawLine(QPointF(0, -h), QPointF(0, h));
        break;
    case MarkerStyle::TrueType: {
        QFont font(symbol.fontName());
        // The pixel size is clamped between 1 and 4096 because QFont needs a positive integer.
        font.setPixelSize(static_cast<int>(std::lround(std::clamp(size, 1.0, 4096.0))));
        painter.setFont(font);
        painter.setPen(colour);
        // Only the low 16 bits of the character index are used, as one UTF-16 unit, so characters
        // beyond it cannot be chosen.
        const QString text(QChar(static_cast<char16_t>(symbol.characterIndex() & 0xFFFF)));
        // The glyph is centred in a box twice the marker's size, so the drawing stays centred on
        // the point even with wide glyphs.
        painter.drawText(QRectF(-size, -size, 2 * size, 2 * size), Qt::AlignCenter, text);
        break;
    }
    // Unknown marker styles draw a circle.
    default:
        painter.setPen(outline);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(0, 0), h, h);
        break;
    }
    painter.restore();
}

QImage symbolSwatch(const Symbol& symbol, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent, so a symbol type not handled below returns an empty swatch.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (symbol.symbolType()) {
    case SymbolType::Marker: {
        Symbol s = symbol;
        // Leaves a one-pixel margin, so a 16-pixel swatch draws a marker of at most 14.
        s.setSize(std::min(symbol.size(), size - 2.0));
        drawMarker(p, QPointF(size / 2.0, size / 2.0), s);
        break;
    }
    case SymbolType::Line: {
        QPen pen = symbol.linePen();
        // The pen is limited to a third of the swatch so the zigzag's bends stay apart.
        pen.setWidthF(std::min(pen.widthF(), size / 3.0));
        p.setPen(pen);
        const QPolygonF zig{QPointF(1, size - 3.0), QPointF(size / 3.0, 3),
                            QPointF(2 * size / 3.0, size - 3.0), QPointF(size - 1.0, 3)};
        p.drawPolyline(zig);
        break;
    }
    case SymbolType::Fill: {
        QPen pen = symbol.outlinePen();
        // The rectangle is inset by 1.5, so an outline of up to 3 pixels stays inside the image.
        pen.setWidthF(std::min(pen.widthF(), 3.0));
        p.setPen(pen);
        p.setBrush(symbol.fillBrush());
        p.drawRect(QRectF(1.5, 1.5, size - 3.0, size - 3.0));
        break;
    }
    }
    return image;
}

} // namespace fenmap
