// Renders the four world-quarter maps of the calculator window from Natural Earth data.
//
//   render_worldmap <world_map.gpkg> <output folder>
//
// writes utm_nw.png, utm_ne.png, utm_sw.png and utm_se.png: 540 x 240 pixels each, plate carree
// at 3 pixels per degree, covering one hemisphere of longitude (-180..0 or 0..180) and latitudes
// 0..80 (north) or 0..-80 (south). Sea RGB(102, 204, 255), land white, coastlines, national
// borders and the state borders of the large federations black; a black grid every 18 pixels
// across (6 degrees, the UTM zone boundaries) and every 24 pixels down (8 degrees, the UTM latitude
// bands), and the zone numbers in the bottom row of cells. Drawing is aliased so that every pixel
// has one of the three colours.
//
// The input is world_map.gpkg (layers countries and states_provinces, Natural Earth 1:10m
// admin 0 and admin 1, public domain) as shipped by Debian's qgis-common package; see
// render.sh beside this file for the whole regeneration.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <ogrsf_frmts.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int Width = 540;
constexpr int Height = 240;
constexpr double PixelsPerDegree = 3.0;
constexpr QRgb Sea = 0xFF66CCFF; // RGB(102, 204, 255)

// Countries whose first-level subdivisions are drawn (states, provinces); the others show their
// national borders only, which keeps the small quarter maps legible.
const std::set<std::string> FederationsWithStates = {"USA", "CAN", "MEX", "BRA", "AUS"};

struct Quarter {
    const char* file;
    double westLon;  // longitude at x = 0
    double northLat; // latitude at y = 0
    int firstZone;   // zone of the leftmost column
};

const Quarter Quarters[] = {
    {"utm_nw.png", -180.0, 80.0, 1},
    {"utm_ne.png", 0.0, 80.0, 31},
    {"utm_sw.png", -180.0, 0.0, 1},
    {"utm_se.png", 0.0, 0.0, 31},
};

void addRing(QPainterPath& path, const OGRLinearRing* ring) {
    const int n = ring->getNumPoints();
    for (int i = 0; i < n; ++i) {
        const QPointF p(ring->getX(i), ring->getY(i));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
}

void addGeometry(QPainterPath& path, const OGRGeometry* g) {
    switch (wkbFlatten(g->getGeometryType())) {
    case wkbPolygon: {
        const auto* poly = g->toPolygon();
        addRing(path, poly->getExteriorRing());
        for (int i = 0; i < poly->getNumInteriorRings(); ++i)
            addRing(path, poly->getInteriorRing(i));
        break;
    }
    case wkbMultiPolygon:
    case wkbGeometryCollection:
        for (const OGRGeometry* part : *g->toGeometryCollection())
            addGeometry(path, part);
        break;
    default:
        break;
    }
}

// All polygons of a layer in degrees, optionally only those whose adm0_a3 is in `only`.
QPainterPath readLayer(GDALDataset* ds, const char* name, const std::set<std::string>* only) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    OGRLayer* layer = ds->GetLayerByName(name);
    if (!layer) {
        std::fprintf(stderr, "layer %s not found\n", name);
        std::exit(1);
    }
    for (auto& feature : *layer) {
        if (only) {
            const int field = feature->GetFieldIndex("adm0_a3");
            if (field < 0 || !only->count(feature->GetFieldAsString(field)))
                continue;
        }
        if (const OGRGeometry* g = feature->GetGeometryRef())
            addGeometry(path, g);
    }
    return path;
}

QImage render(const Quarter& q, const QPainterPath& land, const QPainterPath& countries,
              const QPainterPath& states) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Sea);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);

    // Degrees to pixels: x = 3 (lon - west), y = 3 (north - lat).
    QTransform toPixels;
    toPixels.scale(PixelsPerDegree, -PixelsPerDegree);
    toPixels.translate(-q.westLon, -q.northLat);
    p.setTransform(toPixels);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPath(land);
    QPen border(Qt::black, 0); // cosmetic: one pixel whatever the scale
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    p.drawPath(states);
    p.drawPath(countries);

    p.resetTransform();
    p.setPen(QPen(Qt::black, 0));
    for (int x = 0; x < Width; x += 18)
        p.drawLine(x, 0, x, Height - 1);
    for (int y = 0; y < Height; y += 24)
        p.drawLine(0, y, Width - 1, y);

    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    for (int column = 0; column < Width / 18; ++column) {
        const QRect cell(column * 18 + 1, Height - 23, 17, 23);
        p.drawText(cell, Qt::AlignCenter, QString::number(q.firstZone + column));
    }
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s world_map.gpkg output-folder\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    GDALAllRegister();
    std::unique_ptr<GDALDataset> ds(
        GDALDataset::Open(argv[1], GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QPainterPath countries = readLayer(ds.get(), "countries", nullptr);
    QPainterPath land = countries;
    land.setFillRule(Qt::WindingFill); // overlapping country outlines stay land
    const QPainterPath states = readLayer(ds.get(), "states_provinces", &FederationsWithStates);

    const QString folder = QString::fromLocal8Bit(argv[2]);
    for (const Quarter& q : Quarters) {
        const QString out = folder + "/" + q.file;
        if (!render(q, land, countries, states).save(out, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
        std::printf("wrote %s\n", qPrintable(out));
    }
    return 0;
}
