// Layers of the map component: vector layers on a dataset (MapLayer) and raster or image
// layers on a file (ImageLayer). Headless: drawing is done by the map window, which reads the
// layers' records, extents and pixels through these classes.
// Layers are shared through std::shared_ptr (LayerPtr); the map's layer list holds them.
// Nothing here throws: an invalid layer answers empty extents, null record sets and false.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/dataconnection.h"
#include "mapcomponent/records.h"
#include "mapcomponent/shapes.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace fenmap {

enum class LayerType : int { Vector = 0, Image = 1 };

class Layer {
public:
    virtual ~Layer() = default;

    virtual LayerType layerType() const = 0;
    // True when the layer's source could be opened.
    virtual bool valid() const = 0;
    // Extent of the data in the layer's own coordinates; empty for an invalid layer.
    virtual Rectangle extent() const = 0;

    QString name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    // Free text kept for the caller (the loaders keep the connection's folder here).
    QString tag() const { return mTag; }
    void setTag(const QString& tag) { mTag = tag; }
    bool visible() const { return mVisible; }
    void setVisible(bool visible) { mVisible = visible; }

    // The system the data is in: read from the source (.prj, prj.adf, embedded reference)
    // unless replaced. Null when unknown. Replacing does not rewrite the data or any file;
    // export the system with CoordSys::exportToPrj to keep it.
    CoordSysPtr coordinateSystem() const { return mCoordSys; }
    void setCoordinateSystem(CoordSysPtr coordSys) { mCoordSys = std::move(coordSys); }

protected:
    Layer() = default;
    QString mName;
    QString mTag;
    bool mVisible = true;
    CoordSysPtr mCoordSys;
};
using LayerPtr = std::shared_ptr<Layer>;

class MapLayer;
using MapLayerPtr = std::shared_ptr<MapLayer>;

class MapLayer : public Layer {
public:
    MapLayer() = default;
    // Opens the dataset; the layer is named after it and valid when it could be read.
    explicit MapLayer(GeoDatasetPtr dataset);
    ~MapLayer() override;

    // Replaces the dataset (null empties the layer); reads its system and extent again.
    void setGeoDataset(GeoDatasetPtr dataset);
    GeoDatasetPtr geoDataset() const { return mDataset; }

    LayerType layerType() const override { return LayerType::Vector; }
    bool valid() const override { return mValid; }
    Rectangle extent() const override;
    // Lowest and highest Z over the layer's vertices; nullopt for 2-D or empty layers.
    struct ZRange {
        double lowest;
        double highest;
    };
    std::optional<ZRange> zRange() const;
    ShapeType shapeType() const;
    TableDesc tableDesc() const;

    // A new record set over all records, standing on the first; null for an invalid layer.
    RecordsetPtr records() const;
    // Records whose shape lies within `distance` map units of `shape` (0: touching or
    // overlapping), optionally narrowed by an OGR SQL attribute filter ("" for none).
    // Null for an invalid layer or a bad filter; an empty set when nothing is near.
    RecordsetPtr searchByDistance(const Shape& shape, double distance,
                                  const QString& filter = {}) const;
    // Records matching an OGR SQL attribute filter; null for a bad filter.
    RecordsetPtr searchExpression(const QString& filter) const;

private:
    void refresh();
    GeoDatasetPtr mDataset;
    bool mValid = false;
    mutable std::optional<Rectangle> mExtent;
};

class ImageLayer;
using ImageLayerPtr = std::shared_ptr<ImageLayer>;

// A raster or picture read by GDAL (GRID hdr.adf, TIFF, JPEG, PNG, GIF, BMP, ERDAS IMG,
// BIL/BIP/BSQ ...), placed by its embedded georeference or a world file beside it (.tfw,
// .jgw, .pgw, .gfw, .bpw, .wld ...). An image without either is placed with pixel
// coordinates (x right, y up from the bottom edge).
class ImageLayer : public Layer {
public:
    ImageLayer() = default;
    explicit ImageLayer(const QString& file) { setFile(file); }
    ~ImageLayer() override;

    void setFile(const QString& file);
    QString file() const { return mFile; }

    LayerType layerType() const override { return LayerType::Image; }
    bool valid() const override { return mValid; }
    Rectangle extent() const override { return mExtent; }
    // Size in pixels; number of bands.
    QSize pixelSize() const { return mPixelSize; }
    int bandCount() const { return mBands; }
    // True when the file carries a georeference or has a world file.
    bool georeferenced() const { return mGeoreferenced; }

    // The part of the image inside `area` (map coordinates of the layer's system) resampled
    // to `size` pixels: one band is drawn as grey stretched between its minimum and maximum
    // (or through its colour table), three or more as red, green and blue; places without
    // data are transparent. A null image for an invalid layer or an empty size.
    QImage render(const Rectangle& area, QSize size) const;

private:
    QString mFile;
    bool mValid = false;
    bool mGeoreferenced = false;
    Rectangle mExtent;
    QSize mPixelSize;
    int mBands = 0;
    double mGeoTransform[6] = {0, 1, 0, 0, 0, -1};
};

} // namespace fenmap
