// The navigation tools: "ZoomIn" (track a rectangle, make it the extent), "ZoomOut" (twice
// the width and height around the clicked point), "Pan" (interactive pan) and the hand-over
// of "Identify" to the identify form (ToolContext::identify).
#pragma once

#include "tools/tooldispatch.h"

namespace fenmap {

// The extent ZoomOut makes around the map point p from the extent `current`: left p.x - W,
// right p.x + W, top p.y + H, bottom p.y - H (W, H the current width and height).
Rectangle zoomOutExtent(const Point& p, const Rectangle& current);

void registerNavigationTools(ToolRegistry& registry);

} // namespace fenmap
