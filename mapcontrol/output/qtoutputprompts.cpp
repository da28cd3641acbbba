// The Qt Yes/No box and the default printer.
#include "output/qtoutputprompts.h"

#include <QFontDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>

namespace fenmap {

bool QtYesNoPrompt::askYesNo(const QString& text, const QString& title) {
    QMessageBox box(mParent);
    // An empty title falls back to "fenmap".
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("fenmap") : title);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // Yes is the default button. Any way of closing other than Yes, including No or the window's
    // close button, answers false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QFont> QtFontChooser::chooseFont(const QFont& initial) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, mParent);
    // A cancelled font dialog returns nullopt, so callers keep their current font.
    if (!ok)
        return std::nullopt;
    return chosen;
}

QtPrinterTarget::QtPrinterTarget()
    : mPrinter(
          std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution)) {}

QtPrinterTarget::~QtPrinterTarget() = default;

bool QtPrinterTarget::available() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

QString QtPrinterTarget::deviceName() const {
    return mPrinter->printerName();
}

void QtPrinterTarget::setLandscape(bool landscape) {
    mPrinter->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool QtPrinterTarget::landscape() const {
    return mPrinter->pageLayout().orientation() == QPageLayout::Landscape;
}

void QtPrinterTarget::setPaper(QPageSize::PageSizeId paper) {
    mPrinter->setPageSize(QPageSize(paper));
}

QPageSize::PageSizeId QtPrinterTarget::paper() const {
    return mPrinter->pageLayout().pageSize().id();
}

QSizeF QtPrinterTarget::printableInches() const {
    // The paint rectangle is the page minus its margins, in the current orientation. Its size is
    // read in inches.
    return mPrinter->pageLayout().paintRect(QPageLayout::Inch).size();
}

QPaintDevice* QtPrinterTarget::beginDocument(const QString& docName) {
    mPrinter->setDocName(docName);
    // Cleared on every call, so startProblem never reports a reason from an earlier attempt.
    mProblem.clear();
    if (!mPrinter->isValid()) {
        mProblem =
            mPrinter->printerName().isEmpty()
                ? QStringLiteral("No printer is installed.")
                : QStringLiteral("The printer %1 is not ready.").arg(mPrinter->printerName());
        return nullptr;
    }
    // The QPrinter itself is the paint device. It stays owned by this target, and endDocument does
    // no extra work.
    return mPrinter.get();
}

} // namespace fenmap
