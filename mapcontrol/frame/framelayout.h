// The control's resize rule, in twips (15 twips to a pixel at 96 dots per inch).
#pragma once

namespace fenmap {

constexpr int kTwipsPerPixel = 15;

struct FrameLayout {
    int legendWidthTwips;
    int mapWidthTwips;
    int mapHeightTwips;
};

constexpr int kLegendTwips = 2000;

// Wider than the legend's width (2000 twips unless the host asks for another): the legend
// has that width and the map takes the rest; otherwise the legend is hidden (width 0) and the
// map is as wide as the control. The map is always 600 twips shorter than the control (the
// toolbar and the status bar). Negative sizes become 0.
FrameLayout frameLayoutFor(int widthTwips, int heightTwips, int legendTwips = kLegendTwips);

} // namespace fenmap
