// exportGeoImage: bitmap with world file, GeoTIFF and georeferenced PDF.
#include "output/export/exportgeoimage.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <memory>

namespace fenmap {

// The suffix is compared without case. Anything other than tif, tiff or pdf, including no suffix
// or ".png", gives Bitmap, which is saved as BMP.
ExportFormat exportFormatFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return ExportFormat::GeoTiff;
    if (suffix == QLatin1String("pdf"))
        return ExportFormat::GeoPdf;
    return ExportFormat::Bitmap;
}

QString worldFilePath(const QString& imagePath) {
    const QFileInfo info(imagePath);
    const QString name = info.fileName();
    // The dot is searched only in the file name, so a dot in a folder name is never taken. For
    // example, "/maps/a.b.bmp" gives "/maps/a.b.bpw" and "/maps/map" gives "/maps/map.bpw".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype nameStart = imagePath.size() - name.size();
    if (dot < 0)
        return imagePath + QStringLiteral(".bpw");
    return imagePath.left(nameStart + dot + 1) + QStringLiteral("bpw");
}

namespace {
QString worldNumber(double v) {
    // The number uses up to 15 significant digits. Non-negative values, and NaN too, get a leading
    // space so the signs line up, and every number ends with a space.
    QString text = QString::number(v, 'g', 15);
    if (!(v < 0))
        text.prepend(QLatin1Char(' '));
    return text + QLatin1Char(' ');
}
} // namespace

QString worldFileText(double pixelSize, double left, double top) {
    const QString crlf = QStringLiteral("\r\n");
    // The convention places the centre of the first pixel, half a pixel in from the corner.
    return worldNumber(pixelSize) + crlf + QStringLiteral("0.00000000000000") + crlf +
           QStringLiteral("0.00000000000000") + crlf + worldNumber(-pixelSize) + crlf +
           worldNumber(left + pixelSize / 2) + crlf + worldNumber(top - pixelSize / 2) + crlf;
}

double imageSizeMegabytes(QSize window, int factor) {
    // The estimate uses 3 bytes a pixel: a 1000 x 800 window at factor 2 gives 2000 x 1600 x 3 /
    // 1048576, about 9.16.
    const double w = static_cast<double>(factor) * window.width();
    const double h = static_cast<double>(factor) * window.height();
    return w * h * 3.0 / 1048576.0;
}

QString imageSizeText(double megabytes) {
    // "####.##": no leading zero, at most two decimals, the point kept.
    QString text = QString::number(megabytes, 'f', 2);
    // Trailing zeros are chopped but the point is not, so 12.00 gives "12." and 0.50 gives ".5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return text + QStringLiteral(" Megabytes");
}

bool exportSizeAllowed(QSize window, int factor) {
    if (factor < 1 || window.width() < 1 || window.height() < 1)
        return false;
    // The sides are multiplied in 64 bits so a large factor cannot overflow. A 1600 x 1200 window
    // at factor 12 is refused: 19200 x 14400 is 276,480,000 pixels, above 2^28 (268,435,456),
    // though each side fits.
    const qint64 w = static_cast<qint64>(window.width()) * factor;
    const qint64 h = static_cast<qint64>(window.height()) * factor;
    return w <= 32767 && h <= 32767 && w * h <= (qint64(1) << 28);
}

namespace {

// GDALClose runs on every return path, and closing the copied dataset is what finishes its file.
struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// GeoTIFF or PDF through GDAL: an in-memory copy of the picture with its georeference.
bool writeWithGdal(const QImage& rgb, const QString& path, ExportFormat format, double left,
                   double top, double pixelSize, const CoordSys* cs, int factor, QString& error) {
    GDALAllRegister();
    GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver* out =
        GetGDALDriverManager()->GetDriverByName(format == ExportFormat::GeoTiff ? "GTiff" : "PDF");
    if (!mem || !out) {
        error = QStringLiteral("GDAL has no driver for this format.");
        return false;
    }
    DatasetPtr ds(mem->Create("", rgb.width(), rgb.height(), 3, GDT_Byte, nullptr));
    if (!ds) {
        error = QStringLiteral("The picture is too large to hold.");
        return false;
    }
    for (int band = 1; band <= 3; ++band) {
        // RGB888 rows: bytes r g b; read each band with a pixel stride of 3.
        const CPLErr e = ds->GetRasterBand(band)->RasterIO(
            GF_Write, 0, 0, rgb.width(), rgb.height(),
            const_cast<uchar*>(rgb.constBits()) + (band - 1), rgb.width(), rgb.height(), GDT_Byte,
            3, static_cast<GSpacing>(rgb.bytesPerLine()), nullptr);
        if (e != CE_None) {
            error = QString::fromUtf8(CPLGetLastErrorMsg());
            return false;
        }
        ds->GetRasterBand(band)->SetColorInterpretation(
            static_cast<GDALColorInterp>(GCI_RedBand + band - 1));
    }
    // Unlike the world file, the geotransform starts at the top-left corner of the first pixel,
    // not its centre.
    double gt[6] = {left, pixelSize, 0.0, top, 0.0, -pixelSize};
    ds->SetGeoTransform(gt);
    // Without a coordinate system, or when its WKT does not import, the file carries only the
    // geotransform. Traditional GIS order keeps x as easting or longitude whatever axis order the
    // system declares.
    if (cs) {
        OGRSpatialReference srs;
        if (srs.importFromWkt(cs->toWkt().toUtf8().constData()) == OGRERR_NONE) {
            srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            ds->SetSpatialRef(&srs);
        }
    }
    CPLStringList options;
    if (format == ExportFormat::GeoTiff) {
        options.AddNameValue("COMPRESS", "DEFLATE");
        options.AddNameValue("PHOTOMETRIC", "RGB");
    } else {
        // The page has the window's size at 96 dpi, whatever the factor.
        options.AddNameValue("DPI", QByteArray::number(96 * factor).constData());
        options.AddNameValue("GEO_ENCODING", "ISO32000");
        options.AddNameValue("COMPRESS", "DEFLATE");
    }
    // Resetting first means the message reported on failure comes from this copy and not from an
    // earlier GDAL call.
    CPLErrorReset();
    DatasetPtr written(out->CreateCopy(path.toUtf8().constData(), ds.get(), FALSE, options.List(),
                                       nullptr, nullptr));
    if (!written) {
        error = QString::fromUtf8(CPLGetLastErrorMsg());
        return false;
    }
    return true;
}

} // namespace

ExportResult exportGeoImage(MapView& map, const QString& path, int factor) {
    ExportResult result;
    const QSize window = map.viewportSize();
    if (!exportSizeAllowed(window, factor)) {
        result.error = QStringLiteral("A map window of %1 x %2 pixels cannot be exported at scale "
                                      "factor %3 (at most 32767 pixels a side).")
                           .arg(window.width())
                           .arg(window.height())
                           .arg(factor);
        return result;
    }
    const Rectangle extent = map.extent();
    // Writing !(width > 0) also refuses a NaN width.
    if (extent.isEmpty() || !(extent.width() > 0)) {
        result.error = QStringLiteral("The map shows nothing to export.");
        return result;
    }
    QImage image(window * factor, QImage::Format_RGB32);
    if (image.isNull()) {
        result.error = QStringLiteral("The picture is too large to hold.");
        return result;
    }
    {
        // The painter is scoped so that painting is finished before the image is read.
        QPainter painter(&image);
        map.render(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), factor);
    }
    result.imageSize = image.size();
    // The pixel size comes from the width alone, and the same size is written for y. An extent
    // 5000 wide on a 1000-pixel window at factor 2 gives 2.5.
    result.pixelSize = extent.width() / image.width();
    // The window's pixel (0, 0) gives the left and top used by both the geotransform and the world
    // file.
    const Point corner = map.toMapPoint(0, 0);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const ExportFormat format = exportFormatFor(path);
    if (format != ExportFormat::Bitmap) {
        result.ok = writeWithGdal(rgb, path, format, corner.x(), corner.y(), result.pixelSize,
                                  map.coordinateSystem().get(), factor, result.error);
        return result;
    }
    // The format is forced to BMP whatever the suffix is.
    if (!rgb.save(path, "BMP")) {
        result.error = QStringLiteral("The bitmap %1 could not be written.").arg(path);
        return result;
    }
    result.worldFile = worldFilePath(path);
    QFile world(result.worldFile);
    // The world file is written as Latin-1 with CRLF lines. If it fails, the bitmap already
    // written is left in place but ok stays false.
    if (!world.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        world.write(worldFileText(result.pixelSize, corner.x(), corner.y()).toLatin1()) < 0 ||
        !world.flush()) {
        result.error =
            QStringLiteral("The world file %1 could not be written.").arg(result.worldFile);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace fenmap
