// Internal: the state behind a Recordset.
#pragma once

#include "mapcomponent/gdalsupport.h"
#include "mapcomponent/records.h"

#include <functional>
#include <optional>
#include <vector>

namespace fenmap {

struct Recordset::Impl {
    GeoDatasetPtr dataset;
    // The handle the records are read through (read-only), and the one edits are written
    // through, opened for update only while an edit is under way, so that readers never hold
    // the file open for writing and no writer keeps counts that another has outdated.
    detail::OpenedLayer opened;
    std::optional<detail::OpenedLayer> writer;
    bool canWrite = false;
    QString filter;
    // Explicit list of features (search results); otherwise the layer is read in order.
    std::optional<std::vector<GIntBig>> fids;
    std::size_t fidPos = 0;
    OGRFeatureUniquePtr current;
    bool eof = true;
    EditMode mode = EditMode::None;
    bool wroteInSession = false;
    OGRFeatureUniquePtr editing;
    QString error;
    TableDesc table;
    OGRwkbGeometryType geomType = wkbUnknown;
    mutable std::optional<int> count;

    // Opens a record set over the dataset, narrowed by an attribute filter and/or a list of
    // features; null when the source cannot be read or the filter is not valid OGR SQL.
    static std::unique_ptr<Impl> open(GeoDatasetPtr dataset, const QString& filter,
                                      std::optional<std::vector<GIntBig>> fids);

    void moveFirst();
    void moveNext();
    // Opens the update handle when needed; false when the file cannot be opened for writing.
    bool ensureWriter();
    // Closes the update handle and reopens the reader so that it sees what was written, its
    // cursor kept on the current record.
    bool finishWriting();
    // Calls `visit` for every feature of the set through a second handle on the source, so
    // the cursor of this set is left alone. Without `geometry`, shapefiles and coverages skip
    // reading the shapes (for visits that need attributes only).
    void forEach(const std::function<void(const OGRFeature&)>& visit, bool geometry = true) const;
    // The feature whose values the fields show: the record being edited, else the current.
    const OGRFeature* shown() const { return editing ? editing.get() : current.get(); }

private:
    void loadFid();
    void readNext();
};

namespace detail {
// Value of record-set field `index` (0 Shape, 1 FeatureId, 2... attributes) of a feature.
QVariant fieldValue(const OGRFeature& f, int index, const std::vector<bool>& logical);
QString valueText(const QVariant& v);
} // namespace detail

} // namespace fenmap
