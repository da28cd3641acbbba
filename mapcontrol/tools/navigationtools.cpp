// The navigation tools.
#include "tools/navigationtools.h"

namespace fenmap {

// Keeps the clicked point as the centre and doubles the width and height. For example, a 10 by 6
// extent clicked at (100, 50) gives left 90, top 56, right 110, bottom 44.
Rectangle zoomOutExtent(const Point& p, const Rectangle& current) {
    const double w = current.width();
    const double h = current.height();
    return Rectangle(p.x() - w, p.y() + h, p.x() + w, p.y() - h);
}

namespace {

ToolResult zoomIn(ToolContext& ctx, const ToolClick&) {
    const RectanglePtr box = ctx.tracker.trackRectangle();
    // An abandoned tracking or a click without a drag changes nothing.
    if (box && !box->isEmpty() && box->width() != 0 && box->height() != 0)
        ctx.map.setExtent(*box);
    return ToolResult::Continue;
}

ToolResult zoomOut(ToolContext& ctx, const ToolClick& click) {
    // The click comes in control coordinates and is turned into a map point through ctx.toMapPoint
    // before the new extent is built.
    const Point p = ctx.toMapPoint(click.x, click.y);
    ctx.map.setExtent(zoomOutExtent(p, ctx.map.extent()));
    return ToolResult::Continue;
}

ToolResult pan(ToolContext& ctx, const ToolClick&) {
    ctx.tracker.pan();
    return ToolResult::Continue;
}

ToolResult identify(ToolContext& ctx, const ToolClick& click) {
    // With no identify callback set, the tool does nothing.
    if (ctx.identify)
        ctx.identify(click.x, click.y);
    return ToolResult::Continue;
}

} // namespace

void registerNavigationTools(ToolRegistry& registry) {
    registry.add(QStringLiteral("ZoomIn"), zoomIn);
    registry.add(QStringLiteral("ZoomOut"), zoomOut);
    registry.add(QStringLiteral("Pan"), pan);
    registry.add(QStringLiteral("Identify"), identify);
}

} // namespace fenmap
