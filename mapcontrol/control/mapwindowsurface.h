// The map window seen through the MapSurface interface of the frame logic.
#pragma once

#include "frame/mapsurface.h"
#include "mapcomponent/mapwindow/mapwindow.h"

namespace fenmap {

// Adapter only: each override forwards to the member of the same name on the wrapped MapWindow,
// with no state, checks or conversions of its own, so the frame logic sees exactly what the window
// reports and does.
class MapWindowSurface : public MapSurface {
public:
    // Keeps a reference, not a copy or ownership, so the MapWindow must outlive this surface;
    // UserControl1 builds it only after buildChildren has created mMap.
    explicit MapWindowSurface(MapWindow& map) : mMap(map) {}
    int layerCount() const override { return mMap.layerCount(); }
    LayerPtr layer(int position) const override { return mMap.layer(position); }
    // The layer is moved on, and the window's own result, accepted or refused, is returned
    // unchanged.
    bool addLayer(LayerPtr layer) override { return mMap.addLayer(std::move(layer)); }
    void removeLayer(int position) override { mMap.removeLayer(position); }
    void moveLayer(int from, int to) override { mMap.moveLayer(from, to); }
    CoordSysPtr coordinateSystem() const override { return mMap.coordinateSystem(); }
    void setCoordinateSystem(CoordSysPtr cs) override { mMap.setCoordinateSystem(std::move(cs)); }
    Rectangle extent() const override { return mMap.extent(); }
    void setExtent(const Rectangle& extent) override { mMap.setExtent(extent); }
    Rectangle fullExtent() const override { return mMap.fullExtent(); }
    int mousePointer() const override { return mMap.mousePointer(); }
    void setMousePointer(int code) override { mMap.setMousePointer(code); }
    void refresh() override { mMap.refresh(); }

private:
    MapWindow& mMap;
};

} // namespace fenmap
