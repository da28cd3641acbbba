// clsPTSobj: printing to a ratio scale.
#include "output/print/clsptsobj.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include <cfenv>
#include <cmath>
#include <limits>

namespace fenmap {

namespace {
// Used when a geographic map is refused in PrintNow.
const QString kProjectionMessage =
    QStringLiteral("The projection must be set before the map will print correctly.");
} // namespace

// Checked in this order: no system gives "Unknown", a geographic system gives "Decimal Degrees",
// and only then is the unit name compared.
QString mapUnitsText(const CoordSys* cs) {
    if (!cs)
        return QStringLiteral("Unknown");
    if (!cs->isProjected())
        return QStringLiteral("Decimal Degrees");
    const QString unit = cs->unitName();
    if (unit == QLatin1String("Meter"))
        return QStringLiteral("Meters");
    // The component spells the foot "Foot" (international) or "Foot_US" (survey foot); both
    // are 12 inches to within 2 parts per million.
    if (unit == QLatin1String("Foot") || unit == QLatin1String("Foot_US") ||
        unit == QLatin1String("Feet"))
        return QStringLiteral("Feet");
    return QStringLiteral("Unknown");
}

// A factor is returned for "Decimal Degrees" too, so PrintNow's units check passes and the refusal
// of such a map comes from its later check of the units text.
std::optional<double> inchesPerMapUnit(const QString& mapUnits) {
    if (mapUnits == QLatin1String("Feet"))
        return 12.0;
    if (mapUnits == QLatin1String("Meters"))
        return 39.37;
    if (mapUnits == QLatin1String("Decimal Degrees"))
        return 4322893.46;
    return std::nullopt;
}

// Examples: " 24,000 " trims and drops the comma to become 24000; "2.5" rounds to 2 and "3.5" to 4
// (halves to even); "1e3" gives 1000; "-0.4" rounds to -0, which passes the >= 0 test and becomes
// 0; "-3" is refused.
std::optional<qint32> parseRatioScale(const QString& text) {
    QString t = text.trimmed();
    // Thousands separators only between digits ("24,000"; not ",5" or "5,").
    static const QRegularExpression separator(QStringLiteral("(?<=\\d),(?=\\d)"));
    t.replace(separator, QString());
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // nearbyint follows the current rounding mode, so round-to-nearest (ties to even) is set for
    // this one call and the caller's mode is restored straight after.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    if (!(rounded >= 0 && rounded <= std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

// Fixed notation with two decimals, for example 8.5 gives "8.50".
QString format00(double value) {
    return QString::number(value, 'f', 2);
}

void printMapOnPage(QPainter& painter, MapView& map, const QRectF& target, const QRectF& page,
                    double dpi, double ratioScale, const PrintFurniture& furniture,
                    const Rectangle* part) {
    if (!part) {
        // The render factor is dpi / 96 but never below 1. For example, 600 dpi gives 6.25, while
        // 72 dpi gives 1.
        map.render(painter, target, std::max(1.0, dpi / 96.0));
        drawMapFurniture(painter, target, page, map.extent(), map.coordinateSystem(), ratioScale,
                         dpi, furniture);
        return;
    }
    // The map draws the rectangle asked for fitted to the target; the part has the target's
    // proportions, so exactly the part is drawn. The extent shown before comes back after.
    const Rectangle shown = map.extent();
    // The order of set, render and restore matters: the part must be the extent while the map
    // renders, and restoring it afterwards returns the map to what was shown. The furniture is
    // then drawn for the part, not for the restored extent.
    map.setExtent(*part);
    map.render(painter, target, std::max(1.0, dpi / 96.0));
    map.setExtent(shown);
    drawMapFurniture(painter, target, page, *part, map.coordinateSystem(), ratioScale, dpi,
                     furniture);
}

QString partOfferQuestion(qint32 ratio, double partW, double partH, double mapW, double mapH,
                          const QString& units) {
    // %4 appears twice and both take the units. The ratio fills %1 first, then the multi-argument
    // arg fills %2 to %6 in order.
    return QStringLiteral("Print the part around the map's centre that fits the page "
                          "instead?\n\nAt 1:%1 the page holds %2 x %3 %4\nof the map's "
                          "%5 x %6 %4.")
        .arg(ratio)
        .arg(format00(partW), format00(partH), units, format00(mapW), format00(mapH));
}

// The results are cleared first, so any refusal or cancel leaves printed() false. The checks run
// in this order: units known, map set, not degrees, scale available.
void clsPTSobj::PrintNow() {
    mPrinted = false;
    mMapRect = QRectF();
    mPrintedExtent = Rectangle();
    const std::optional<double> factor = inchesPerMapUnit(MapUnits);
    if (!factor) {
        mMessages.showMessage(QStringLiteral("Map units property not correctly set.\n"
                                             "Set it as a string, FEET, METERS, or DD."),
                              MessageIcon::None);
        return;
    }
    if (!MapControl) {
        mMessages.showMessage(
            QStringLiteral("Please set MapControl property before using\nthe PrintNow method."),
            MessageIcon::None);
        return;
    }
    if (MapUnits == QLatin1String("Decimal Degrees")) {
        mMessages.showMessage(kProjectionMessage, MessageIcon::Information);
        return;
    }
    if (RatioScale == 0) {
        // With no ratio, the ratio is derived from the inch scale. For example, 2000 feet to the
        // inch times 12 gives 1:24000. The result must lie from 1 to the qint32 maximum.
        if (OneInchToUnits == 0) {
            mMessages.showMessage(QStringLiteral("Please set the RatioScale or OneInchToScale "
                                                 "property\nbefore using the PrintNow method."),
                                  MessageIcon::None);
            return;
        }
        const double r = std::nearbyint(OneInchToUnits * *factor);
        if (!(r >= 1 && r <= std::numeric_limits<qint32>::max())) {
            mMessages.showMessage(QStringLiteral("Invalid ratio scale entered."),
                                  MessageIcon::Error, QStringLiteral("Stop"));
            return;
        }
        RatioScale = static_cast<qint32>(r);
    }
    if (RatioScale < 0) {
        mMessages.showMessage(QStringLiteral("Invalid ratio scale entered."), MessageIcon::Error,
                              QStringLiteral("Stop"));
        return;
    }

    const QSizeF printable = mPrinter.printableInches();
    const double W = printable.width();
    const double H = printable.height();
    const Rectangle extent = MapControl->extent();
    if (extent.isEmpty() || !(extent.width() > 0 && extent.height() > 0)) {
        mMessages.showMessage(QStringLiteral("The map shows nothing to print."), MessageIcon::None);
        return;
    }
    // For example, an extent 10000 feet wide at 1:24000 is 12 * 10000 / 24000 = 5 inches.
    // OneInchToUnits is then reset to 24000 / 12 = 2000, so the summary matches the ratio actually
    // used.
    double PW = *factor * extent.width() / RatioScale;
    double PH = *factor * extent.height() / RatioScale;
    OneInchToUnits = RatioScale / *factor;

    // Width is tested first, so only one message is shown even when both sides are too large.
    if (PW > W) {
        mMessages.showMessage(
            QStringLiteral(
                "The scale you specified makes the map too wide for the printed page.\n\n"
                "Your printer is only %1 inches wide,\nbut a scale of 1:%2 makes the "
                "map %3 inches wide.")
                .arg(format00(W))
                .arg(RatioScale)
                .arg(format00(PW)),
            MessageIcon::None);
    } else if (PH > H) {
        mMessages.showMessage(
            QStringLiteral(
                "The scale you specified makes the map too tall for the printed page.\n\n"
                "Your printer is only %1 inches tall,\nbut a scale of 1:%2 makes the "
                "map %3 inches tall.")
                .arg(format00(H))
                .arg(RatioScale)
                .arg(format00(PH)),
            MessageIcon::None);
    }
    // A map larger than the page: after the message, the part around the map's centre that
    // the page holds at this scale is offered, so that the planner need not zoom and retry.
    Rectangle printedExtent = extent;
    // The part keeps the proportions of the fitted paper size. For example, with W = 8, PW = 10
    // and PH = 4 at 1:24000 in feet, fitW is 8, partW is 16000 feet and PH stays 4. The rectangle
    // is built around the centre with its larger y second. When the offer is declined, nothing is
    // printed.
    const bool partOnly = PW > W || PH > H;
    if (partOnly) {
        const double fitW = std::min(PW, W);
        const double fitH = std::min(PH, H);
        const double partW = fitW * RatioScale / *factor;
        const double partH = fitH * RatioScale / *factor;
        if (!mQuestion.askYesNo(partOfferQuestion(RatioScale, partW, partH, extent.width(),
                                                  extent.height(), MapUnits)))
            return;
        const Point c = extent.center();
        printedExtent =
            Rectangle(c.x() - partW / 2, c.y() + partH / 2, c.x() + partW / 2, c.y() - partH / 2);
        PW = fitW;
        PH = fitH;
    }
    // With a part, PW and PH already hold the fitted size, so the summary shows what will actually
    // go on paper.
    const QString summary =
        QStringLiteral(
            "DO YOU WISH TO CONTINUE?\nPage Size: \n%1 inches wide\n%2 inches tall\n\n"
            "Printed map extent: \n%3 inches wide\n%4 inches tall\n\nRATIO SCALE\n1:%5\n\n"
            "SCALE TO MAP UNITS\nOne inch equals %6 %7")
            .arg(format00(W), format00(H), format00(PW), format00(PH))
            .arg(RatioScale)
            .arg(format00(OneInchToUnits), MapUnits);
    if (!mQuestion.askYesNo(summary))
        return;

    // A null device with an empty startProblem is taken as a cancelled choice of file and returns
    // silently.
    QPaintDevice* device = mPrinter.beginDocument(QStringLiteral("MyMap"));
    if (!device) {
        // A cancelled choice of file stays silent; a printer that cannot start says why.
        const QString problem = mPrinter.startProblem();
        if (!problem.isEmpty())
            mMessages.showMessage(QStringLiteral("The printer could not be started. ") + problem,
                                  MessageIcon::Error);
        return;
    }
    QPainter painter;
    // The document was begun, so it is ended before the failure is reported.
    if (!painter.begin(device)) {
        mPrinter.endDocument();
        mMessages.showMessage(QStringLiteral("The printer could not be opened."),
                              MessageIcon::Error);
        return;
    }
    // The X resolution alone drives render scaling and furniture, while the target rectangle uses
    // X and Y separately.
    const double dpiX = device->logicalDpiX();
    const double dpiY = device->logicalDpiY();
    // Centred in the printable area; kept in fractions of a device pixel so that the map keeps
    // its exact size (whole pixels would be 0.02 mm at 1200 dpi).
    const QRectF target((W - PW) / 2 * dpiX, (H - PH) / 2 * dpiY, PW * dpiX, PH * dpiY);
    const QRectF page(0, 0, W * dpiX, H * dpiY);
    printMapOnPage(painter, *MapControl, target, page, dpiX, RatioScale, Furniture,
                   partOnly ? &printedExtent : nullptr);
    painter.end();
    // A failed end leaves printed() false, and the map rectangle and extent stay cleared.
    if (!mPrinter.endDocument()) {
        mMessages.showMessage(QStringLiteral("The printed map could not be written."),
                              MessageIcon::Error);
        return;
    }
    // The outputs are set only after the document was written, in inches from the printable area's
    // top-left corner.
    mPrinted = true;
    mMapRect = QRectF((W - PW) / 2, (H - PH) / 2, PW, PH);
    mPrintedExtent = printedExtent;
}

} // namespace fenmap
