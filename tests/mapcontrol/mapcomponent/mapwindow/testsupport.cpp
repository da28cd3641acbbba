// The map window test fixtures: shapefiles written with OGR, layer opening and pixel probes.
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <memory>

#include <ogrsf_frmts.h>

namespace fenmap::test {

bool writeShapefile(const QString& folder, const QString& name, const QString& geometryType,
                    int epsg, const std::vector<FieldSpec>& fields, const std::vector<Row>& rows) {
    // Drivers must be registered before GetDriverByName can find the shapefile driver.
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver) {
        return false;
    }
    const QString path = QDir(folder).filePath(name + ".shp");
    // The deleter closes the dataset on every return path, and closing writes the shapefile to
    // disk. The zero sizes and GDT_Unknown create a vector dataset with no raster bands.
    std::unique_ptr<GDALDataset, void (*)(GDALDataset*)> ds(
        driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr),
        [](GDALDataset* d) { GDALClose(d); });
    if (!ds) {
        return false;
    }
    OGRSpatialReference srs;
    OGRSpatialReference* srsPtr = nullptr;
    // If epsg is zero or negative, srsPtr stays null, so neither the layer nor its geometries get
    // a spatial reference. The traditional GIS order keeps x as easting or longitude, so the WKT
    // coordinates are read as x y even for geographic codes.
    if (epsg > 0) {
        srs.importFromEPSG(epsg);
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        srsPtr = &srs;
    }
    // Names are matched case-insensitively. Any other name leaves wkbUnknown.
    OGRwkbGeometryType type = wkbUnknown;
    const QString t = geometryType.toLower();
    if (t == "point") {
        type = wkbPoint;
    } else if (t == "line") {
        type = wkbLineString;
    } else if (t == "polygon") {
        type = wkbPolygon;
    } else if (t == "polygonz") {
        type = wkbPolygon25D;
    }
    OGRLayer* layer = ds->CreateLayer(name.toUtf8().constData(), srsPtr, type, nullptr);
    if (!layer) {
        return false;
    }
    for (const FieldSpec& f : fields) {
        OGRFieldDefn defn(f.name.toUtf8().constData(), f.numeric ? OFTReal : OFTString);
        if (f.numeric) {
            defn.SetWidth(18);
            defn.SetPrecision(6);
        }
        if (layer->CreateField(&defn) != OGRERR_NONE) {
            return false;
        }
    }
    for (const Row& row : rows) {
        // SetGeometryDirectly hands `g` to the feature, which then owns it.
        OGRFeatureUniquePtr feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
        OGRGeometry* g = nullptr;
        const QByteArray wkt = row.wkt.toUtf8();
        if (OGRGeometryFactory::createFromWkt(wkt.constData(), srsPtr, &g) != OGRERR_NONE) {
            return false;
        }
        feature->SetGeometryDirectly(g);
        // Values go into fields by position. Extra values are ignored, and fields without a value
        // are left unset.
        for (int i = 0; i < static_cast<int>(fields.size()) && i < row.values.size(); ++i) {
            if (fields[static_cast<std::size_t>(i)].numeric) {
                feature->SetField(i, row.values[i].toDouble());
            } else {
                feature->SetField(i, row.values[i].toString().toUtf8().constData());
            }
        }
        if (layer->CreateFeature(feature.get()) != OGRERR_NONE) {
            return false;
        }
    }
    return true;
}

// Returns null if the folder does not connect, if no dataset has that name, or if the layer is not
// valid.
MapLayerPtr openLayer(const QString& folder, const QString& name) {
    DataConnection conn(folder);
    if (!conn.connect()) {
        return nullptr;
    }
    GeoDatasetPtr ds = conn.findGeoDataset(name);
    if (!ds) {
        return nullptr;
    }
    auto layer = std::make_shared<MapLayer>(ds);
    return layer->valid() ? layer : nullptr;
}

namespace {
// The comparison covers red, green and blue only; alpha is ignored. A channel that differs by
// exactly `tolerance` still counts as the same.
bool differs(QRgb a, QColor b, int tolerance) {
    return std::abs(qRed(a) - b.red()) > tolerance || std::abs(qGreen(a) - b.green()) > tolerance ||
           std::abs(qBlue(a) - b.blue()) > tolerance;
}
} // namespace

QRect inkBox(const QImage& image, QColor background, int tolerance) {
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // The bounds start inverted. If no pixel differs, x1 stays -1 and the result is an empty
    // QRect. A single differing pixel at (5, 7) gives QRect(5, 7, 1, 1).
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (differs(line[x], background, tolerance)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

int countColour(const QImage& image, QColor colour, int tolerance, QRect area) {
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // A null area means the whole image. Intersecting the area with the image keeps the scanline
    // reads inside the image.
    if (area.isNull()) {
        area = img.rect();
    }
    area &= img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!differs(line[x], colour, tolerance)) {
                ++n;
            }
        }
    }
    return n;
}

QString naturalEarth(const QString& file) {
    const QString path = QDir(QStringLiteral(NATURAL_EARTH_DIR)).filePath(file);
    // Tests can use the empty result to tell that the data file is not present.
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace fenmap::test
