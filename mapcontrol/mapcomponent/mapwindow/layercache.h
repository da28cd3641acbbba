// Internal: what the map painter keeps of a vector layer between drawings.
//
// A layer is read by the view, not whole: prepare() reads the features whose extent meets the
// view (through the source's own spatial index, or an index of the features' extents built
// in memory for a shapefile without one), converts them into the map's system and keeps them
// in pieces. A pan or zoom reads only what no kept piece covers; when the kept pieces pass
// the memory bound (memoryLimit()), features far from the view are dropped and read again
// when the view comes back. A small layer (under wholeReadLimit() bytes) is read whole at
// once. A new map system converts what is kept, it does not read the layer again.
//
// Threads: a piece (LayerPiece) never changes once made, apart from its attribute columns,
// which it reads on first use under its own lock. pieces() hands out shared pointers under
// the cache's lock, so a drawing thread may hold and read them while another thread calls
// prepare(); prepare() and clear() are serialised by the cache's lock (one at a time).
//
//   cache.prepare(layer, mapCs, view);        // reads what the view needs (may take time)
//   for (const PiecePtr& piece : cache.pieces(view))  // const, cheap, any thread
//       for (i ...) piece->features()[i] ... piece->column(field)->number[i]
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/layers.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace fenmap::detail {

struct CachedFeature {
    std::uint32_t firstPart = 0; // into LayerPiece::partStart
    std::uint32_t partCount = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0; // map coordinates; NaN when nothing converted
    double zMin = 0, zMax = 0, zMean = 0;
    qint64 fid = -1;
};

struct Column {
    std::vector<QString> text;  // value as text, as record sets give it
    std::vector<double> number; // NaN for empty or non-numeric values
};

// Features of a layer read for one window, in map coordinates.
class LayerPiece {
public:
    ShapeType shapeType() const { return mType; }
    const std::vector<CachedFeature>& features() const { return mFeatures; }
    const std::vector<double>& xs() const { return mX; }
    const std::vector<double>& ys() const { return mY; }
    // Start of part p in xs/ys; part p ends where part p + 1 starts.
    const std::vector<std::uint32_t>& partStart() const { return mPartStart; }
    // Bounds of the converted coordinates; empty when none converted.
    Rectangle extent() const { return mExtent; }
    std::size_t bytes() const;

    // A field's values in the order of features() ("FeatureId" gives the feature numbers);
    // null when the layer has no such field or cannot be read. Read on first use, from the
    // source alone (attributes only, no geometry); safe from any thread.
    const Column* column(const QString& field) const;

private:
    friend class VectorCache;
    void finish(); // feature extents and the piece's extent from the converted coordinates

    GeoDatasetPtr mDataset;
    ShapeType mType = ShapeType::Null;
    bool mWhole = false; // every feature of the layer, in reading order
    std::vector<CachedFeature> mFeatures;
    std::vector<double> mX, mY;
    std::vector<std::uint32_t> mPartStart{0};
    Rectangle mExtent;
    mutable std::mutex mColumnLock;
    mutable std::map<QString, std::optional<Column>> mColumns; // by lower-case field name
};
using PiecePtr = std::shared_ptr<const LayerPiece>;

// Makes the operation that converts layers from `from` into `to` (searched in PROJ's database
// once for the process, tens of milliseconds), so that the first drawing in that pair finds it
// made. Nothing for a null system or the same one on both sides.
void prepareLayerConversion(const CoordSysPtr& from, const CoordSysPtr& to);

class VectorCache {
public:
    VectorCache();
    ~VectorCache();
    VectorCache(const VectorCache&) = delete;
    VectorCache& operator=(const VectorCache&) = delete;

    // Makes sure the features meeting `view` (map coordinates; empty: the whole layer) are
    // read and converted from the layer's system into `mapCs` (no conversion when either is
    // null or both are the same). Reads nothing that is kept already. False, with error(),
    // when the source cannot be read or converted.
    bool prepare(const MapLayer& layer, const CoordSysPtr& mapCs, const Rectangle& view);
    // The kept pieces with features that may meet `view` (empty: all).
    std::vector<PiecePtr> pieces(const Rectangle& view = {}) const;
    // The layer's extent in map coordinates: exact once the whole layer was read, else the
    // source's own extent converted with densified edges. Reads no features of a large layer.
    Rectangle extent(const MapLayer& layer, const CoordSysPtr& mapCs);
    QString error() const;
    void clear();

    // What the kept pieces take, in bytes; how many features were read from the source in
    // all (a feature read again after being dropped counts again).
    std::size_t bytesKept() const;
    std::uint64_t featuresRead() const;
    // True when every feature of the layer is kept.
    bool complete() const;

    // Memory bound of each layer's kept features (default 256 MB) and the file size under
    // which a layer is read whole (default 1 MB). Settings of the process.
    static void setMemoryLimit(std::size_t bytes);
    static std::size_t memoryLimit();
    static void setWholeReadLimit(qint64 bytes);
    static qint64 wholeReadLimit();

    struct Source; // the open source, its index and the conversions (internal)

private:
    struct Key {
        const void* dataset = nullptr;
        const void* layerCs = nullptr;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Key&) const = default;
    };
    static Key keyOf(const MapLayer& layer);
    void resetLocked();
    bool readLocked(const Rectangle& window, bool whole);
    void evictLocked(const Rectangle& view);
    bool convertKeptLocked(const CoordSysPtr& mapCs);

    mutable std::mutex mLock;
    Key mKey;
    bool mKeyed = false;
    CoordSysPtr mMapCs;
    QString mError;
    std::vector<std::shared_ptr<LayerPiece>> mPieces;
    std::vector<Rectangle> mCovered; // map windows whose features are all kept
    bool mComplete = false;
    // Feature ids kept: a bit per id for the usual small ones, a set for the others.
    struct Held {
        std::vector<bool> bits;
        std::unordered_set<qint64> others;
        bool count(qint64 fid) const {
            return fid >= 0 && fid < qint64(bits.size()) ? bits[std::size_t(fid)]
                                                         : others.count(fid) > 0;
        }
        void insert(qint64 fid) {
            if (fid >= 0 && fid < (qint64(1) << 31)) {
                if (fid >= qint64(bits.size())) {
                    bits.resize(std::max<std::size_t>(std::size_t(fid) + 1, bits.size() * 2));
                }
                bits[std::size_t(fid)] = true;
            } else {
                others.insert(fid);
            }
        }
        void erase(qint64 fid) {
            if (fid >= 0 && fid < qint64(bits.size())) {
                bits[std::size_t(fid)] = false;
            } else {
                others.erase(fid);
            }
        }
        void clear() {
            bits.clear();
            others.clear();
        }
    };
    Held mFids;
    std::uint64_t mRead = 0;
    std::optional<Rectangle> mExtent; // map coordinates, for mMapCs
    std::unique_ptr<Source> mSource;
};

} // namespace fenmap::detail
