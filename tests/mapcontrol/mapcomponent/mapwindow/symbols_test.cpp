// Symbols: colour values, and every style code drawing something of its own.
#include "mapcomponent/mapwindow/symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

#include <vector>

using namespace fenmap;

namespace {

// Colour values keep red in the low byte, then green, then blue: 0x00C0C0FF splits into red 0xFF,
// green 0xC0 and blue 0xC0, giving (255, 192, 192). The two values with the top bit set are
// checked against the application palette's active Window and Text colours, not read as bytes.
TEST(Colours, RedInTheLowByteAndSystemColoursFromThePalette) {
    struct Case {
        OleColor value;
        QColor expected;
    };
    const Case cases[] = {
        {0x000000FF, QColor(255, 0, 0)},
        {0x0000FF00, QColor(0, 255, 0)},
        {0x00FF0000, QColor(0, 0, 255)},
        {16776960, QColor(0, 255, 255)},   // the selection cyan, RGB(0, 255, 255)
        {12632256, QColor(192, 192, 192)}, // light grey of new polygon symbols
        {0x00C0C0FF, QColor(255, 192, 192)},
        {0x8000000A, QGuiApplication::palette().color(QPalette::Active, QPalette::Window)},
        {0x80000008, QGuiApplication::palette().color(QPalette::Active, QPalette::Text)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toQColor(c.value), c.expected) << std::hex << c.value;
    }
    // rgb packs blue into the highest byte: 255 * 256 + 255 * 65536 = 65280 + 16711680 = 16776960.
    EXPECT_EQ(rgb(0, 255, 255), 16776960u);
    // fromQColor packs the other way, so red 1 lands in the low byte of 0x030201.
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), 0x030201u);
}

// The symbol drawn big on white: a marker at the centre, a line across, a filled box.
QImage draw(const Symbol& s) {
    // A 64 by 64 canvas: the marker sits at (32, 32), the line runs from x 2 to 62 along row 32,
    // and the box covers x and y 8 to 56.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    switch (s.symbolType()) {
    case SymbolType::Marker:
        drawMarker(p, QPointF(32, 32), s);
        break;
    case SymbolType::Line:
        p.setPen(s.linePen());
        p.drawLine(QPointF(2, 32), QPointF(62, 32));
        break;
    case SymbolType::Fill:
        p.setPen(s.outlinePen());
        p.setBrush(s.fillBrush());
        p.drawRect(QRectF(8, 8, 48, 48));
        break;
    }
    return image;
}

// Counts the pixels in `area` whose grey level is below 200. QRect's right() and bottom() are
// inclusive, so QRect(16, 0, 1, 64) scans column 16 over rows 0 to 63.
int ink(const QImage& image, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += qGray(image.pixel(x, y)) < 200;
        }
    }
    return n;
}

// Only the dark-or-light split is compared, so antialiased edges in two shades of grey do not
// count as a difference. Both images must be at least as large as `a`; draw always gives 64 by 64.
int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += (qGray(a.pixel(x, y)) < 200) != (qGray(b.pixel(x, y)) < 200);
        }
    }
    return n;
}

// Styles 0 to count - 1 of `type` are drawn, each at `size`.
struct StyleSet {
    SymbolType type;
    int count;
    double size;
};

class StyleCodes : public testing::TestWithParam<StyleSet> {};

// Each style is drawn in black with no outline. Every style must leave ink, and every pair of
// styles must differ in more than 8 pixels. With 5 styles that makes 10 pairs.
TEST_P(StyleCodes, EachCodeDrawsSomethingDistinguishable) {
    const StyleSet set = GetParam();
    std::vector<QImage> images;
    for (int style = 0; style < set.count; ++style) {
        Symbol s(set.type);
        s.setStyle(style);
        s.setColor(rgb(0, 0, 0));
        s.setOutline(false);
        s.setSize(set.size);
        // The font and character are set on every symbol, so any style that draws a character has
        // one to draw.
        s.setFontName(QStringLiteral("DejaVu Sans"));
        s.setCharacterIndex('W');
        images.push_back(draw(s));
        // A transparent fill without an outline is expected to be blank, so it skips the ink
        // check. It still takes part in the pairwise check, so every other fill style must differ
        // from a blank image.
        if (!(set.type == SymbolType::Fill && style == static_cast<int>(FillStyle::Transparent))) {
            EXPECT_GT(ink(images.back(), images.back().rect()), 0) << "style " << style;
        }
    }
    for (int a = 0; a < set.count; ++a) {
        for (int b = a + 1; b < set.count; ++b) {
            EXPECT_GT(differingPixels(images[static_cast<std::size_t>(a)],
                                      images[static_cast<std::size_t>(b)]),
                      8)
                << "styles " << a << " and " << b << " look alike";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, StyleCodes,
                         testing::Values(StyleSet{SymbolType::Marker, kMarkerStyleCount, 30},
                                         StyleSet{SymbolType::Line, kLineStyleCount, 2},
                                         StyleSet{SymbolType::Fill, kFillStyleCount, 1}),
                         [](const auto& info) {
                             // Each instance is named by the number of its symbol type.
                             return std::to_string(static_cast<int>(info.param.type));
                         });

TEST(StyleCodes, GreyScreensDarkenInOrderAndOutlinesFollowTheFlag) {
    // Returns the ink in the 32 by 32 centre of the box (x and y 16 to 47), then the ink in a
    // strip 4 pixels wide (x 6 to 9, y 6 to 57) that crosses the box's left edge at x 8.
    auto inside = [](int style, bool outline) {
        Symbol s(SymbolType::Fill);
        s.setStyle(style);
        s.setColor(rgb(0, 0, 0));
        s.setOutline(outline);
        s.setOutlineColor(rgb(0, 0, 0));
        s.setSize(2);
        const QImage image = draw(s);
        return std::pair(ink(image, QRect(16, 16, 32, 32)), ink(image, QRect(6, 6, 4, 52)));
    };
    const int light = inside(static_cast<int>(FillStyle::LightGray), false).first;
    const int grey = inside(static_cast<int>(FillStyle::Gray), false).first;
    const int dark = inside(static_cast<int>(FillStyle::DarkGray), false).first;
    const int solid = inside(static_cast<int>(FillStyle::Solid), false).first;
    EXPECT_LT(light, grey);
    EXPECT_LT(grey, dark);
    EXPECT_LT(dark, solid);
    // A solid fill darkens all 32 * 32 = 1024 centre pixels.
    EXPECT_EQ(solid, 32 * 32);
    // With the outline on, a transparent fill shows ink only on the edge. With the outline off,
    // the edge strip is blank too.
    const auto transparentWithOutline = inside(static_cast<int>(FillStyle::Transparent), true);
    EXPECT_EQ(transparentWithOutline.first, 0);
    EXPECT_GT(transparentWithOutline.second, 0);
    EXPECT_EQ(inside(static_cast<int>(FillStyle::Transparent), false).second, 0);
}

TEST(StyleCodes, UnknownCodesDrawAsCodeZero) {
    for (SymbolType type : {SymbolType::Marker, SymbolType::Line, SymbolType::Fill}) {
        // `zero` keeps the style it is constructed with, and `odd` gets code 99. Markers are drawn
        // at size 20 so they are large enough to compare.
        Symbol zero(type), odd(type);
        zero.setSize(type == SymbolType::Marker ? 20 : 2);
        odd.setSize(zero.size());
        odd.setStyle(99);
        EXPECT_EQ(differingPixels(draw(zero), draw(odd)), 0) << static_cast<int>(type);
    }
}

TEST(Markers, RotationTurnsCounterClockwise) {
    // A triangle points up; turned 90 degrees counter-clockwise it points left.
    Symbol s(SymbolType::Marker);
    s.setStyle(static_cast<int>(MarkerStyle::Triangle));
    s.setSize(40);
    s.setOutline(false);
    // If a rotation of 90 turned the triangle clockwise, the tip would be at the right and the
    // comparison below would reverse.
    s.setRotation(90);
    const QImage image = draw(s);
    // The tip is at the left: the column 4 pixels in from the left edge of the shape holds
    // fewer dark pixels than the one 4 pixels in from the right (the base).
    EXPECT_LT(ink(image, QRect(16, 0, 1, 64)), ink(image, QRect(47, 0, 1, 64)));
}

} // namespace
