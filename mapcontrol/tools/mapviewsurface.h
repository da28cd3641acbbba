// The map painter seen through the frame's MapSurface interface, for headless tools, tests
// and benchmarks: what the map window does on screen, done on a MapView of a fixed viewport.
// refresh() counts and, when a target image is set, draws the layers and the after-draw pass
// into it, as the window would.
#pragma once

#include "frame/mapsurface.h"

#include "mapcomponent/mapwindow/mapview.h"

#include <QImage>

namespace fenmap {

class MapViewSurface : public MapSurface {
public:
    explicit MapViewSurface(MapView& view) : mView(view) {}
    int layerCount() const override { return mView.layerCount(); }
    LayerPtr layer(int position) const override { return mView.layer(position); }
    bool addLayer(LayerPtr layer) override { return mView.addLayer(std::move(layer)); }
    void removeLayer(int position) override { mView.removeLayer(position); }
    void moveLayer(int from, int to) override { mView.moveLayer(from, to); }
    CoordSysPtr coordinateSystem() const override { return mView.coordinateSystem(); }
    void setCoordinateSystem(CoordSysPtr cs) override { mView.setCoordinateSystem(std::move(cs)); }
    Rectangle extent() const override { return mView.extent(); }
    void setExtent(const Rectangle& extent) override { mView.setExtent(extent); }
    Rectangle fullExtent() const override { return mView.fullExtent(); }
    int mousePointer() const override { return mPointer; }
    void setMousePointer(int code) override { mPointer = code; }
    // Counts; with renderInto() set, draws the whole map (layers, then afterDraw) into it.
    void refresh() override;

    int refreshCount() const { return mRefreshes; }
    // The image refresh() draws into (the viewport's size); null: refresh only counts.
    void renderInto(QImage* image) { mTarget = image; }

private:
    MapView& mView;
    QImage* mTarget = nullptr;
    int mPointer = 0;
    int mRefreshes = 0;
};

} // namespace fenmap
