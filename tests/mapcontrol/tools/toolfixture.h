// A map tool set up headless: a 200 x 200 pixel map painter in a chosen coordinate system, a
// scripted tracker, a recording message sink, a module state of its own, the tool registry
// and a toolbar. Press a key, queue the shapes the user would draw, call click().
#pragma once

#include "frame/recordingsink.h"
#include "tools/mapviewsurface.h"
#include "tools/overlay.h"
#include "tools/tooldispatch.h"

#include "mapcomponent/mapwindow/mapview.h"
#include "mapcomponent/mapwindow/tracker.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace fenmap::testing {

class ToolFixture : public ::testing::Test {
protected:
    ToolFixture() : surface(view), ctx(surface, view, tracker, sink, state) {
        state.initialise();
        view.setViewportSize(QSize(200, 200));
        registerTools(registry);
        QObject::connect(&view, &MapView::afterDraw,
                         [this] { lastPass = drawMissionOverlay(view, state); });
    }

    // Puts the map into a system (by code) showing the rectangle; sets MapUnitsName from the
    // system's unit.
    void useMap(int code, const Rectangle& extent) {
        view.setCoordinateSystem(CoordSys::fromCode(code));
        ASSERT_TRUE(view.coordinateSystem()) << code;
        ASSERT_TRUE(view.setExtent(extent));
        state.MapUnitsName = view.coordinateSystem()->unitName();
    }

    void press(const char* key) {
        toolbar.releaseAll();
        toolbar.setPressed(QString::fromLatin1(key), true);
    }

    // A press at a map point (converted into the control position the map reports).
    void clickAt(double x, double y, int button = kLeftButton) {
        const QPointF at = view.fromMapPoint(Point(x, y));
        dispatcher.mouseDown(button, 0, at.x(), at.y());
    }

    // The map with the overlay, as the window shows it.
    QImage render() { return view.renderImage(); }
    // Colour of the device pixel under a map point.
    QColor pixelAt(const QImage& image, double x, double y) const {
        const QPointF at = view.fromMapPoint(Point(x, y));
        return image.pixelColor(static_cast<int>(at.x()), static_cast<int>(at.y()));
    }

    MapView view;
    MapViewSurface surface;
    ScriptedTracker tracker;
    RecordingSink sink;
    ModuleState state;
    ToolContext ctx;
    ToolRegistry registry;
    ToolbarModel toolbar;
    MouseDownDispatcher dispatcher{toolbar, registry, ctx};
    OverlayResult lastPass;
};

} // namespace fenmap::testing
