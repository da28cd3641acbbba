// The identify search and the attribute list.
#include "output/identify/identifymodel.h"

#include <cmath>

namespace fenmap {

// Only values above 1000 cause both to be floored. For example, (1234.7, 56.2) gives "Location:
// (1234,56)", while (12.5, 40) gives "(12.5,40)". A large negative value such as -5000 is not
// above 1000, so it is shown in full with up to 15 significant digits.
QString identifyLocationText(double x, double y) {
    auto text = [](double v) { return QString::number(v, 'g', 15); };
    QString xs;
    QString ys;
    if (x > 1000 || y > 1000) {
        xs = text(std::floor(x));
        ys = text(std::floor(y));
    } else {
        xs = text(x);
        ys = text(y);
    }
    return QStringLiteral("Location:  (") + xs + QLatin1Char(',') + ys + QLatin1Char(')');
}

namespace {

// Records of `layer` within `distance` (map units) of `p` (map coordinates).
RecordsetPtr searchNear(const MapLayer& layer, const Point& p, double distance,
                        const CoordSysPtr& mapCs) {
    // When either system is unknown, or both are the same, the layer is searched directly by
    // distance. Otherwise a circle of the search radius is converted into the layer's system and
    // searched with distance 0. A failed or empty conversion returns null, and the caller then
    // skips the layer.
    const CoordSysPtr layerCs = layer.coordinateSystem();
    if (!mapCs || !layerCs || layerCs->isSame(*mapCs))
        return layer.searchByDistance(p, distance);
    const PolygonPtr circle = p.buffer(distance);
    const ShapePtr inLayer = circle ? layerCs->convert(*circle, *mapCs) : nullptr;
    if (!inLayer || inLayer->isEmpty())
        return nullptr;
    return layer.searchByDistance(*inLayer, 0.0);
}

} // namespace

// Every list and label except the location is reset first, so an early return leaves "0 features
// found" and empty lists.
void IdentifyModel::Identify(double x, double y) {
    cboIDList.clear();
    cboIndex = -1;
    lstFeatList.clear();
    mLayers.clear();
    mHits.clear();
    lblFeatFound = QStringLiteral("Searching . . .");
    lblTheme = QStringLiteral("Theme:");
    lblShapeType = QStringLiteral("Shape:");
    if (!mMap) {
        lblFeatFound = QStringLiteral("0 features found");
        return;
    }
    const Point p = mMap->toMapPoint(x, y);
    lblLocation = identifyLocationText(p.x(), p.y());
    // The three-pixel tolerance is converted to map units. A non-finite point, or a distance that
    // is negative or NaN (where the comparison fails), ends the search with no hits.
    const double distance = mMap->toMapDistance(3.0);
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !(distance >= 0)) {
        lblFeatFound = QStringLiteral("0 features found");
        return;
    }
    const CoordSysPtr mapCs = mMap->coordinateSystem();
    for (int i = 0; i < mMap->layerCount(); ++i) {
        const LayerPtr layer = mMap->layer(i);
        if (!layer || layer->layerType() != LayerType::Vector || !layer->visible())
            continue;
        // The static_cast relies on a layer of type Vector being a MapLayer.
        const auto* vector = static_cast<const MapLayer*>(layer.get());
        RecordsetPtr rs = searchNear(*vector, p, distance, mapCs);
        if (!rs)
            continue;
        // k is the index the layer receives in mLayers, taken before the push. A layer whose
        // search returned an empty record set is still recorded but adds no hits.
        const int k = static_cast<int>(mLayers.size());
        mLayers.push_back({layer->name(), rs});
        if (rs->eof())
            continue;
        // The entry label comes from the first String field, or from "Featureid" when there is
        // none. When that gives an empty text, the "FeatureId" field is used instead.
        QString labelField = QStringLiteral("Featureid");
        const TableDesc desc = rs->tableDesc();
        for (int f = 0; f < desc.fieldCount(); ++f)
            if (desc.fieldType(f) == FieldType::String) {
                labelField = desc.fieldName(f);
                break;
            }
        Field* label = rs->field(labelField);
        Field* id = rs->field(QStringLiteral("FeatureId"));
        int position = 0;
        // Hits are appended in layer order, then record order, matching cboIDList one-for-one.
        // position is stored so that Identify_list can step back to the same record.
        for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++position) {
            mHits.push_back({k, position});
            QString entry = label ? label->valueAsString() : QString();
            if (entry.isEmpty() && id)
                entry = id->valueAsString();
            cboIDList << entry;
        }
    }
    // Zero and more than one both use the plural form, for example "0 features found".
    lblFeatFound = mHits.size() == 1
                       ? QStringLiteral("1 feature found")
                       : QString::number(mHits.size()) + QStringLiteral(" features found");
    if (!mHits.empty())
        Identify_list(0);
}

// The record set has no stored cursor for a hit, so the walk restarts from the first record and
// moves hit.record steps, stopping early at eof.
void IdentifyModel::Identify_list(int index) {
    if (index < 0 || index >= static_cast<int>(mHits.size()))
        return;
    cboIndex = index;
    const Hit hit = mHits[static_cast<std::size_t>(index)];
    const SearchedLayer& layer = mLayers[static_cast<std::size_t>(hit.layer)];
    Recordset& rs = *layer.records;
    rs.moveFirst();
    for (int r = 0; r < hit.record && !rs.eof(); ++r)
        rs.moveNext();
    lblTheme = QStringLiteral("Theme:  ") + layer.name;
    lstFeatList.clear();
    // A geometry field sets the shape type instead of adding a list line. If no such field exists,
    // lblShapeType keeps its previous text. String fields are listed through value().toString(),
    // and all other types through valueAsString().
    for (int f = 0; f < rs.fieldCount(); ++f) {
        Field* field = rs.field(f);
        if (!field)
            continue;
        switch (field->type()) {
        case FieldType::Point:
            lblShapeType = QStringLiteral("Shape Type:  Point");
            break;
        case FieldType::Line:
            lblShapeType = QStringLiteral("Shape Type:  Line");
            break;
        case FieldType::Polygon:
            lblShapeType = QStringLiteral("Shape Type:  Polygon");
            break;
        case FieldType::String:
            lstFeatList << field->name() + QStringLiteral(" = ") + field->value().toString();
            break;
        default:
            lstFeatList << field->name() + QStringLiteral(" = ") + field->valueAsString();
            break;
        }
    }
}

} // namespace fenmap
