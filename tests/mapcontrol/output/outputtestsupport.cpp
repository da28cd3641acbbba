// Helpers of the output tests.
#include "outputtestsupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fenmap::test {

// The page is the printable size in inches times the dpi, truncated: 8 x 10.5 inches at 50 dpi
// gives 400 x 525 pixels. Each call replaces the page of the previous document, and the white fill
// lets pixel checks tell the drawing from the blank page.
QPaintDevice* ImagePrintTarget::beginDocument(const QString& name) {
    docName = name;
    const QSizeF inches = mInches;
    page = QImage(static_cast<int>(inches.width() * mDpi), static_cast<int>(inches.height() * mDpi),
                  QImage::Format_RGB32);
    page.fill(Qt::white);
    // Dots per metre is the dpi over 0.0254 m per inch, rounded: 50 dpi gives 1969.
    page.setDotsPerMeterX(static_cast<int>(std::lround(mDpi / 0.0254)));
    page.setDotsPerMeterY(static_cast<int>(std::lround(mDpi / 0.0254)));
    return &page;
}

bool haveTool(const QString& program) {
    return testsupport::toolInstalled(program);
}

std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments) {
    return testsupport::runTool(program, arguments);
}

QJsonObject gdalInfo(const QString& path) {
    const auto out = runTool(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), path});
    if (!out)
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*out, &error);
    // A parse error and valid JSON that is not an object, such as an array, both land here.
    if (!doc.isObject()) {
        ADD_FAILURE() << "gdalinfo -json " << path.toStdString()
                      << " gave no JSON object: " << error.errorString().toStdString();
        return {};
    }
    return doc.object();
}

QImage pdfPage(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile, pdftoppm writes exactly prefix.png with no page number, and -f 1 starts at
    // the first page.
    if (!runTool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                  QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
                  prefix}))
        return {};
    const QImage page(prefix + QStringLiteral(".png"));
    if (page.isNull())
        ADD_FAILURE() << "pdftoppm wrote no readable page for " << pdf.toStdString();
    // A null page stays null; otherwise RGB32 gives the 32-bit pixels that colourBox reads as
    // QRgb.
    return page.convertToFormat(QImage::Format_RGB32);
}

QRect colourBox(const QImage& image, QColor colour, int tolerance) {
    // The bounds start inverted, so right stays -1 when no pixel matches.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (std::abs(qRed(p) - colour.red()) <= tolerance &&
                std::abs(qGreen(p) - colour.green()) <= tolerance &&
                std::abs(qBlue(p) - colour.blue()) <= tolerance) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Both corner points are inside the QRect, so one matching pixel at (3, 4) gives a 1 x 1 box;
    // no match gives a null rectangle.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace fenmap::test
