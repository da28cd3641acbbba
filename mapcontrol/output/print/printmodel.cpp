// The print dialog's model.
#include "output/print/printmodel.h"

#include <QDir>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <iterator>

namespace fenmap {

// The map pointer is stored even when the answer is false. A map whose units read "Unknown" is
// refused with an information message.
bool PrintModel::SetMap(MapView* map) {
    mMap = map;
    mUnits = mapUnitsText(map ? map->coordinateSystem().get() : nullptr);
    if (mUnits == QLatin1String("Unknown")) {
        mMessages.showMessage(
            QStringLiteral("The projection must be set before the map will print correctly."),
            MessageIcon::Information);
        return false;
    }
    return true;
}

// Called on each show. It resets the dialog to the fill tab, and produces the units explanation
// only when printing to scale is blocked.
void PrintModel::activate() {
    lblDefaultPrinter = mPrinter->deviceName();
    sstPrint = 0;
    scaleEnabled = mUnits != QLatin1String("Unknown");
    if (scaleEnabled)
        lblMapUnits.clear();
    else
        lblMapUnits = QStringLiteral("Your map units are currently set as ") + mUnits.toUpper() +
                      QStringLiteral(".  Printing to scale cannot continue.  Please set the "
                                     "correct map units in the Map Properties dialog.");
}

QStringList PrintModel::paperNames() {
    return {QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("Tabloid"),
            QStringLiteral("A4"), QStringLiteral("A3")};
}

// Any index outside 0…4 falls back to Letter, including −1 from a combo with nothing selected.
QPageSize::PageSizeId PrintModel::paperId(int index) {
    static const QPageSize::PageSizeId ids[] = {QPageSize::Letter, QPageSize::Legal,
                                                QPageSize::Tabloid, QPageSize::A4, QPageSize::A3};
    static_assert(std::size(ids) == 5);
    return index >= 0 && index < 5 ? ids[index] : QPageSize::Letter;
}

void PrintModel::cmdPrintNow(int index) {
    // The last results are cleared first, so a print that fails or is cancelled leaves no stale
    // rectangle or extent behind.
    mPrinted = false;
    mLastRect = QRectF();
    mLastExtent = Rectangle();
    // The paper is set before the paths split, so printing to fill the page also uses the paper
    // chosen on the scale tab.
    mPrinter->setPaper(paperId(cboPaper));
    if (index == 0) {
        printFillPage();
        tellWhereItWent();
        return;
    }
    mPrinter->setLandscape(optScaleLand);
    clsPTSobj pts(*mPrinter, mMessages, mQuestion);
    pts.MapControl = mMap;
    pts.MapUnits = mUnits;
    pts.Furniture = furniture;
    const std::optional<qint32> ratio = parseRatioScale(txtRatioScale);
    // An unparsable ratio stops here, before anything is sent to the target. tellWhereItWent is
    // skipped, so the error is the only message.
    if (!ratio) {
        mMessages.showMessage(QStringLiteral("Invalid ratio scale entered."), MessageIcon::Error,
                              QStringLiteral("Stop"));
        return;
    }
    pts.RatioScale = *ratio;
    pts.PrintNow();
    mPrinted = pts.printed();
    mLastRect = pts.mapRectInches();
    mLastExtent = pts.printedExtent();
    tellWhereItWent();
}

void PrintModel::tellWhereItWent() {
    // Nothing is reported unless the print succeeded and the target names an output file.
    if (mPrinted && !mPrinter->outputFile().isEmpty())
        mMessages.showMessage(QStringLiteral("The map was saved in %1.")
                                  .arg(QDir::toNativeSeparators(mPrinter->outputFile())),
                              MessageIcon::Information, QStringLiteral("Print the Map"));
}

void PrintModel::printFillPage() {
    if (!mMap)
        return;
    const Rectangle extent = mMap->extent();
    if (extent.isEmpty() || !(extent.width() > 0 && extent.height() > 0))
        return;
    mPrinter->setLandscape(optLand);
    QPaintDevice* device = mPrinter->beginDocument(QStringLiteral("MyMap"));
    if (!device) {
        // A cancelled choice of file stays silent; a printer that cannot start says why.
        const QString problem = mPrinter->startProblem();
        if (!problem.isEmpty())
            mMessages.showMessage(QStringLiteral("The printer could not be started. ") + problem,
                                  MessageIcon::Error);
        return;
    }
    QPainter painter;
    if (!painter.begin(device)) {
        // endDocument is still called, so the target can finish the document it began even though
        // painting never started.
        mPrinter->endDocument();
        mMessages.showMessage(QStringLiteral("The printer could not be opened."),
                              MessageIcon::Error);
        return;
    }
    const double dpi = device->logicalDpiX();
    const QRectF page(0, 0, device->width(), device->height());
    // The largest rectangle of the map window's proportions, centred: the map draws the same
    // extent as on screen, only larger.
    const double s = std::min(page.width() / extent.width(), page.height() / extent.height());
    const QSizeF size(extent.width() * s, extent.height() * s);
    const QRectF target(page.center().x() - size.width() / 2, page.center().y() - size.height() / 2,
                        size.width(), size.height());
    // The ratio is the ground metres across the map over the paper metres across the target. For
    // example, 10,000 m on 3000 px at 300 dpi is 10 in, or 0.254 m, giving about 1:39,370.
    const double groundM =
        extent.width() * metresPerMapUnit(mMap->coordinateSystem().get(), extent);
    const double paperM = target.width() / dpi * 0.0254;
    printMapOnPage(painter, *mMap, target, page, dpi, groundM / paperM, furniture);
    painter.end();
    // A failed write leaves mPrinted false, so tellWhereItWent stays silent after the error.
    if (!mPrinter->endDocument()) {
        mMessages.showMessage(QStringLiteral("The printed map could not be written."),
                              MessageIcon::Error);
        return;
    }
    mPrinted = true;
}

} // namespace fenmap
