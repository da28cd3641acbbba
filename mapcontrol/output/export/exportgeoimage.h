// Saving the map as a georeferenced picture (exportGeoImage): a Windows bitmap of the map
// window enlarged by a whole-number factor with a world file beside it, or, chosen by the
// file's extension, a GeoTIFF (".tif", ".tiff") or a georeferenced PDF (".pdf") with the
// map's coordinate system embedded (GDAL's GTiff and PDF drivers).
//
// World file (".bpw" beside the bitmap): six lines ended by CR LF: the pixel size, two
// rotation terms "0.00000000000000", the negated pixel size, then x and y of the centre of
// the top-left pixel (the published world file convention; the window's corner lies half a
// pixel further out). Numbers are written with up to 15 significant digits, a blank in front
// of a value that is not negative and a blank after it.
#pragma once

#include "mapcomponent/mapwindow/mapview.h"

#include <QSize>
#include <QString>

namespace fenmap {

enum class ExportFormat { Bitmap, GeoTiff, GeoPdf };

// Format by the extension of the file name (case-insensitive); Bitmap for any other.
ExportFormat exportFormatFor(const QString& path);

// The world file of a bitmap: the file name's extension replaced by "bpw" (folders with a
// "." are left alone); a name without an extension gets ".bpw" added.
QString worldFilePath(const QString& imagePath);

// The six lines of a world file for square pixels of `pixelSize` map units whose window has
// its top-left corner at (left, top).
QString worldFileText(double pixelSize, double left, double top);

// The approximate size in megabytes (1048576 bytes) of a bitmap of the window `window`
// (pixels) at the scale factor: three bytes per pixel of a 24-bit bitmap.
double imageSizeMegabytes(QSize window, int factor);
// The size text of the dialog: the number formatted "####.##" and " Megabytes".
QString imageSizeText(double megabytes);

// The largest picture exported: 32767 pixels a side and 2^28 pixels.
bool exportSizeAllowed(QSize window, int factor);

struct ExportResult {
    bool ok = false;
    QString error;   // why it failed, for the message box
    QSize imageSize; // pixels written
    double pixelSize = 0.0;
    QString worldFile; // bitmaps only
};

// Writes the map's current extent at `factor` times the map's viewport size, with the
// after-draw pass and symbols scaled by the factor. Never throws.
ExportResult exportGeoImage(MapView& map, const QString& path, int factor);

} // namespace fenmap
