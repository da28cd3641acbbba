// Fixtures of the map window tests: small shapefiles written with OGR, pixel probes.
#pragma once

#include "mapcomponent/dataconnection.h"
#include "mapcomponent/layers.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVariant>
#include <vector>

namespace fenmap::test {

struct FieldSpec {
    QString name;
    bool numeric = false; // a real field; otherwise text
};

struct Row {
    QString wkt;              // geometry in WKT, e.g. "POLYGON ((0 0,0 1,1 1,0 0))"
    QVariantList values = {}; // one per field
};

// Writes <folder>/<name>.shp with the rows; `epsg` 0 writes no ".prj". False on failure.
bool writeShapefile(const QString& folder, const QString& name, const QString& geometryType,
                    int epsg, const std::vector<FieldSpec>& fields, const std::vector<Row>& rows);
// The layer <folder>/<name>.shp through a data connection; null when it cannot be opened.
MapLayerPtr openLayer(const QString& folder, const QString& name);

// Bounding box of the pixels that differ from `background` by more than `tolerance` in any
// channel; an empty rectangle when there are none.
QRect inkBox(const QImage& image, QColor background, int tolerance = 40);
// Number of pixels within `tolerance` of `colour` in every channel.
int countColour(const QImage& image, QColor colour, int tolerance = 10, QRect area = {});
// A Natural Earth shapefile (tools/natural-earth-shapefiles.sh); empty when missing.
QString naturalEarth(const QString& file);

} // namespace fenmap::test
