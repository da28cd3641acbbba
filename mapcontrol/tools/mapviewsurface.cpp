// Refresh of the headless map surface.
#include "tools/mapviewsurface.h"

#include <QPainter>

namespace fenmap {

void MapViewSurface::refresh() {
    ++mRefreshes;
    mView.refresh();
    if (!mTarget)
        return;
    *mTarget = mView.renderImage();
}

} // namespace fenmap
