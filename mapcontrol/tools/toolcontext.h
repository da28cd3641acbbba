// What a map tool works with: the map (extent, coordinate system, refresh), the map painter
// for control-to-map conversions, interactive tracking, the user prompts, the shared module
// state and the control's hand-over hooks. The control builds one context for its lifetime;
// tests build one over a MapView (MapViewSurface), a ScriptedTracker and a recording sink.
//
// Families whose tools need more than this (record dialogs, the identify form) define their
// own small interface and find it with service<T>(); the control provides the Qt
// implementation with provide<T>(), tests provide scripted ones. Nothing here owns what it
// refers to.
#pragma once

#include "frame/mapsurface.h"
#include "frame/prompts.h"
#include "mission/modulestate.h"

#include "mapcomponent/mapwindow/mapview.h"
#include "mapcomponent/mapwindow/tracker.h"

#include <functional>
#include <map>
#include <typeindex>

namespace fenmap {

struct ToolContext {
    ToolContext(MapSurface& mapSurface, MapView& mapView, Tracker& tracking, MessageSink& sink,
                ModuleState& moduleState)
        : map(mapSurface), view(mapView), tracker(tracking), messages(sink), state(moduleState) {}

    MapSurface& map;  // extent, coordinate system, pointer code, refresh
    MapView& view;    // control position <-> map point, immediate drawing
    Tracker& tracker; // line, polygon, rectangle, circle, pan
    MessageSink& messages;
    ModuleState& state; // collections, MissionID, DayID, MapUnitsName, coordinate systems
    ColorChooser* colors = nullptr;  // null: tools take the colour they start with
    ChoicePrompt* choices = nullptr; // null: as a cancelled choice
    TextPrompt* texts = nullptr;     // null: as a cancelled prompt
    FileChooser* files = nullptr;    // null: as a cancelled file dialog

    // Opens the identify form for the control position (x, y); empty: identify does nothing.
    std::function<void(double x, double y)> identify;
    // Shows the shape menu `edshape` at the control position (x, y).
    std::function<void(double x, double y)> showShapeMenu;

    // Control position (pixels of the map window) to map point.
    Point toMapPoint(double x, double y) const { return view.toMapPoint(x, y); }
    // Asks the map to redraw; the overlay pass follows.
    void refresh() { map.refresh(); }

    // A family's own interface, provided by the control or a test; null when none was given.
    template <class T> T* service() const {
        auto it = mServices.find(std::type_index(typeid(T)));
        return it == mServices.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T> void provide(T* implementation) {
        mServices[std::type_index(typeid(T))] = implementation;
    }

private:
    std::map<std::type_index, void*> mServices;
};

} // namespace fenmap
