// Printing into a PDF file through QPdfWriter (QtGui): the print target used when no printer
// is installed or the user chose a file.
#include "output/print/printtarget.h"

#include "frame/filedialogrules.h"
#include "frame/prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>

namespace fenmap {

PdfPrintTarget::PdfPrintTarget(FileChooser* files, QString path)
    : mFiles(files), mPath(std::move(path)) {}

PdfPrintTarget::~PdfPrintTarget() = default;

QString PdfPrintTarget::deviceName() const {
    return QStringLiteral("PDF file");
}

QPageLayout PdfPrintTarget::layout() const {
    return QPageLayout(
        QPageSize(mPaper), mLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kMarginInches, kMarginInches, kMarginInches, kMarginInches), QPageLayout::Inch);
}

QSizeF PdfPrintTarget::printableInches() const {
    return layout().paintRect(QPageLayout::Inch).size();
}

QPaintDevice* PdfPrintTarget::beginDocument(const QString& docName) {
    mWriter.reset();
    mProblem.clear();
    mCurrent = mPath;
    if (mCurrent.isEmpty()) {
        if (!mFiles) {
            mProblem = QStringLiteral("No file was given to print into.");
            return nullptr;
        }
        const QString filter = QStringLiteral("PDF file (*.pdf)|*.pdf");
        const std::optional<QString> chosen =
            mFiles->saveFile(QStringLiteral("Print to a PDF file"), filter);
        if (!chosen || chosen->isEmpty())
            return nullptr;
        // Whatever chooser answered, the file is a .pdf.
        mCurrent = withDefaultSuffix(*chosen, filter);
    }
    // QPdfWriter only finds out at the first page that its file cannot be written.
    QFile probe(mCurrent);
    if (!probe.open(QIODevice::WriteOnly)) {
        mProblem = QStringLiteral("The file %1 cannot be written: %2.")
                       .arg(QDir::toNativeSeparators(mCurrent), probe.errorString());
        return nullptr;
    }
    probe.close();
    mWriter = std::make_unique<QPdfWriter>(mCurrent);
    mWriter->setResolution(kResolutionDpi);
    mWriter->setPageLayout(layout());
    mWriter->setTitle(docName);
    mWriter->setCreator(QStringLiteral("fenmap"));
    return mWriter.get();
}

bool PdfPrintTarget::endDocument() {
    if (!mWriter)
        return false;
    mWriter.reset(); // the file is completed when the writer goes
    const QFileInfo written(mCurrent);
    return written.exists() && written.size() > 0;
}

} // namespace fenmap
