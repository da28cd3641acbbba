// What a printed search map carries besides the map itself, so that a field team can
// navigate with it: a UTM grid labelled with eastings and northings, a scale bar in
// kilometres and in miles, a north arrow, the title, the ratio scale, the date and the
// coordinate system.
//
// The grid is the UTM zone of the map when the map is in UTM, otherwise the WGS 84 UTM zone of
// the map's centre (lines converted into the map's system, so they bend where they should).
// Its spacing is 1 km at 1:24,000 and 1:25,000; at other scales the smallest of 100 m, 200 m,
// 500 m, 1 km, 2 km ... that puts the lines at least 25 mm apart on paper.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/shapes.h"

#include <QDate>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace fenmap {

struct PrintFurniture {
    bool enabled = true;
    QString title;
    QDate date = QDate::currentDate();
};

// Grid spacing in metres for a ratio scale 1:n (n > 0); 1000 for n not finite or not positive.
double gridSpacingMetres(double ratioScale);

// Ground metres per map unit along x at the centre of `extent`: the unit's length for a
// projected system, the length of a degree of longitude on the sphere of radius 6371 km for
// a geographic one. NaN for a null system.
double metresPerMapUnit(const CoordSys* cs, const Rectangle& extent);

// One grid line in device coordinates with its label text ("512000mE", "4123000mN").
struct GridLine {
    QPolygonF path;
    QString label;
    bool easting = true;
    double value = 0.0; // easting or northing in metres
};

struct UtmGrid {
    CoordSysPtr system;  // the UTM system of the grid; null when none could be made
    QString description; // "UTM zone 10N, WGS 84"
    double spacingM = 0.0;
    std::vector<GridLine> lines;
};

// The grid lines over `shown` (the map extent drawn into `target`, device pixels), for a map
// in `mapCs`; empty when the extent cannot be converted or the system is null.
UtmGrid utmGridLines(const CoordSysPtr& mapCs, const Rectangle& shown, const QRectF& target,
                     double ratioScale);

// Draws the grid over the map (clipped to `target`), a frame around it, and the box with
// title, scale, scale bars, north arrow, date and coordinate system: below the map when the
// page has room there (`page`, device pixels), else above it, else inside the map's lower
// left corner. `dpi` is the device's resolution.
void drawMapFurniture(QPainter& painter, const QRectF& target, const QRectF& page,
                      const Rectangle& shown, const CoordSysPtr& mapCs, double ratioScale,
                      double dpi, const PrintFurniture& furniture);

} // namespace fenmap
