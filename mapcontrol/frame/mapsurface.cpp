// MapModel, the in-memory map surface: the layer list, layer extents and the full extent.
#include "frame/mapsurface.h"

#include <cmath>

namespace fenmap {

LayerPtr MapModel::layer(int position) const {
    if (!(position >= 0 && position < layerCount()))
        return nullptr;
    return mLayers[static_cast<std::size_t>(position)];
}

// New layers go in at index 0, the top of the drawing order, so each existing layer moves down one
// position; a null or invalid layer leaves the list unchanged.
bool MapModel::addLayer(LayerPtr layer) {
    if (!layer || !layer->valid())
        return false;
    mLayers.insert(mLayers.begin(), std::move(layer));
    return true;
}

void MapModel::removeLayer(int position) {
    if (position >= 0 && position < layerCount())
        mLayers.erase(mLayers.begin() + position);
}

// The layer is erased before it is inserted again, so `to` indexes the shortened list; moving 0 to
// layerCount() - 1 puts the top layer at the bottom.
void MapModel::moveLayer(int from, int to) {
    if (!(from >= 0 && from < layerCount() && to >= 0 && to < layerCount()))
        return;
    LayerPtr moved = mLayers[static_cast<std::size_t>(from)];
    mLayers.erase(mLayers.begin() + from);
    mLayers.insert(mLayers.begin() + to, std::move(moved));
}

Rectangle layerExtentIn(const Layer& layer, const CoordSys* mapCoordSys) {
    const Rectangle own = layer.extent();
    const CoordSysPtr layerSys = layer.coordinateSystem();
    // No conversion when either system is unknown, the extent is empty, or the systems match; a
    // failed conversion gives an empty rectangle.
    if (!mapCoordSys || !layerSys || own.isEmpty() || mapCoordSys->isSame(*layerSys))
        return own;
    const ShapePtr converted = mapCoordSys->convert(own, *layerSys);
    if (!converted)
        return Rectangle();
    return converted->extent();
}

Rectangle MapModel::fullExtent() const {
    // Starts empty and unites each layer's converted extent, so a map without layers gives an
    // empty rectangle.
    Rectangle all;
    for (const LayerPtr& l : mLayers)
        all = all.united(layerExtentIn(*l, mCoordSys.get()));
    return all;
}

} // namespace fenmap
