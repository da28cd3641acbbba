// The control's resize rule: the layout of the frame for a size in twips.
#include "frame/framelayout.h"

#include <algorithm>

namespace fenmap {

FrameLayout frameLayoutFor(int widthTwips, int heightTwips, int legendTwips) {
    constexpr int kBarsTwips = 600;
    FrameLayout layout{};
    if (widthTwips > legendTwips) {
        layout.legendWidthTwips = legendTwips;
        layout.mapWidthTwips = widthTwips - legendTwips;
    } else {
        layout.legendWidthTwips = 0;
        layout.mapWidthTwips = std::max(widthTwips, 0);
    }
    layout.mapHeightTwips = std::max(heightTwips - kBarsTwips, 0);
    return layout;
}

} // namespace fenmap
