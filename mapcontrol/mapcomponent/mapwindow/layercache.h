// Internal: what the map painter keeps of a vector layer between drawings. The features'
// coordinates are read once, converted into the map's coordinate system and kept in flat
// arrays; attribute columns are read on first use by a renderer.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/layers.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace fenmap::detail {

struct CachedFeature {
    std::uint32_t firstPart = 0; // into VectorCache::partStart
    std::uint32_t partCount = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0; // map coordinates; NaN when nothing converted
    double zMin = 0, zMax = 0, zMean = 0;
    qint64 fid = -1;
};

struct Column {
    std::vector<QString> text;  // value as text, as record sets give it
    std::vector<double> number; // NaN for empty or non-numeric values
};

class VectorCache {
public:
    // Reads the dataset and converts it from `layerCs` into `mapCs` (no conversion when either
    // is null or both are the same). False, with error(), when the source cannot be read.
    bool load(const MapLayer& layer, const CoordSysPtr& mapCs);
    // True when what was read still matches the layer, its data file and both systems.
    bool matches(const MapLayer& layer, const CoordSysPtr& mapCs) const;
    void clear();

    ShapeType shapeType() const { return mType; }
    const std::vector<CachedFeature>& features() const { return mFeatures; }
    const std::vector<double>& xs() const { return mX; }
    const std::vector<double>& ys() const { return mY; }
    // Start of part p in xs/ys; part p ends where part p + 1 starts.
    const std::vector<std::uint32_t>& partStart() const { return mPartStart; }
    // Bounds of the converted coordinates (finite ones only); empty when there are none.
    Rectangle extent() const { return mExtent; }
    QString error() const { return mError; }
    bool loaded() const { return mLoaded; }

    // A field's values in feature order ("FeatureId" gives the feature numbers); null when the
    // layer has no such field or cannot be read.
    const Column* column(const MapLayer& layer, const QString& field);

private:
    struct Key {
        const void* dataset = nullptr;
        const void* layerCs = nullptr;
        const void* mapCs = nullptr;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Key&) const = default;
    };
    static Key keyOf(const MapLayer& layer, const CoordSysPtr& mapCs);

    Key mKey;
    bool mLoaded = false;
    QString mError;
    ShapeType mType = ShapeType::Null;
    std::vector<CachedFeature> mFeatures;
    std::vector<double> mX, mY;
    std::vector<std::uint32_t> mPartStart;
    Rectangle mExtent;
    std::map<QString, std::optional<Column>> mColumns; // by lower-case field name
};

} // namespace fenmap::detail
