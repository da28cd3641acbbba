// What the frame, the layer loaders and the mission store need of the map: its layer list
// (position 0 is the top of the drawing order), its coordinate system, its extents, its
// pointer code and a refresh. The map window implements it; MapModel is a plain in-memory
// implementation for headless use and tests.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/layers.h"
#include "mapcomponent/shapes.h"

#include <vector>

namespace fenmap {

class MapSurface {
public:
    virtual ~MapSurface() = default;
    virtual int layerCount() const = 0;
    // Layer at a 0-based position (0 is drawn last, on top); null out of range.
    virtual LayerPtr layer(int position) const = 0;
    // Adds a layer on top; false (and nothing added) when the map does not accept it, which
    // it does not for a null or invalid layer.
    virtual bool addLayer(LayerPtr layer) = 0;
    virtual void removeLayer(int position) = 0;   // ignored out of range
    virtual void moveLayer(int from, int to) = 0; // ignored out of range
    virtual CoordSysPtr coordinateSystem() const = 0;
    virtual void setCoordinateSystem(CoordSysPtr coordSys) = 0;
    virtual Rectangle extent() const = 0;
    virtual void setExtent(const Rectangle& extent) = 0;
    // Union of the layers' extents in the map's system; empty without layers.
    virtual Rectangle fullExtent() const = 0;
    virtual int mousePointer() const = 0;
    virtual void setMousePointer(int code) = 0;
    virtual void refresh() = 0;
};

class MapModel : public MapSurface {
public:
    int layerCount() const override { return static_cast<int>(mLayers.size()); }
    LayerPtr layer(int position) const override;
    bool addLayer(LayerPtr layer) override;
    void removeLayer(int position) override;
    void moveLayer(int from, int to) override;
    CoordSysPtr coordinateSystem() const override { return mCoordSys; }
    void setCoordinateSystem(CoordSysPtr coordSys) override { mCoordSys = std::move(coordSys); }
    Rectangle extent() const override { return mExtent; }
    void setExtent(const Rectangle& extent) override { mExtent = extent; }
    Rectangle fullExtent() const override;
    int mousePointer() const override { return mPointer; }
    void setMousePointer(int code) override { mPointer = code; }
    void refresh() override { ++mRefreshCount; }
    int refreshCount() const { return mRefreshCount; }

private:
    std::vector<LayerPtr> mLayers;
    CoordSysPtr mCoordSys;
    Rectangle mExtent;
    int mPointer = 0;
    int mRefreshCount = 0;
};

// The extent of a layer converted into the map's system (densified edges); the layer's own
// extent when either system is unknown; empty on failure.
Rectangle layerExtentIn(const Layer& layer, const CoordSys* mapCoordSys);

} // namespace fenmap
