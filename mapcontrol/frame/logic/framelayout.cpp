/*
 * Splits a frame's size in twips into map and legend areas: a fixed 2000-twip legend when the
 * width exceeds it, otherwise none, and 600 twips of height for bars.
 */
#include "framelayout.h"

#include <algorithm>

namespace fenmap {

FrameLayout frameLayoutFor(int widthTwips, int heightTwips) {
    constexpr int kLegendTwips = 2000;
    constexpr int kBarsTwips = 600;
    FrameLayout layout{};
    // A width of exactly 2000 gets no legend. Example: 5000 x 4000 gives a 2000 legend, a
    // 3000-wide map and 3400 of height.
    if (widthTwips > kLegendTwips) {
        layout.legendWidthTwips = kLegendTwips;
        layout.mapWidthTwips = widthTwips - kLegendTwips;
    } else {
        layout.legendWidthTwips = 0;
        layout.mapWidthTwips = std::max(widthTwips, 0);
    }
    layout.mapHeightTwips = std::max(heightTwips - kBarsTwips, 0);
    return layout;
}

} // namespace fenmap
