// The printer as the print object sees it: a name, an orientation, the printable area in
// inches, and one page to paint on. The control uses the system's default printer (QPrinter,
// in the forms library) or, when none is installed or the user asks for it, a PDF file
// (PdfPrintTarget). Device coordinates start at the printable area's top-left corner.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <memory>

class QPaintDevice;
class QPdfWriter;

namespace fenmap {

class FileChooser;

class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    // The device's name as the print dialog shows it.
    virtual QString deviceName() const = 0;
    virtual void setLandscape(bool landscape) = 0;
    virtual bool landscape() const = 0;
    // The paper size; US Letter until set.
    virtual void setPaper(QPageSize::PageSizeId paper) = 0;
    virtual QPageSize::PageSizeId paper() const = 0;
    // Width and height of the printable area in inches, in the current orientation.
    virtual QSizeF printableInches() const = 0;
    // Starts a one-page document named `docName` and answers the device to paint it on; null
    // when the printer cannot be opened or the user cancelled (the choice of a file).
    virtual QPaintDevice* beginDocument(const QString& docName) = 0;
    // Why the last beginDocument answered null, for a message; empty when the user cancelled.
    virtual QString startProblem() const { return {}; }
    // Ends the document; false when it could not be finished (a file not written).
    virtual bool endDocument() = 0;
    // The file the last document went into; empty for a printer.
    virtual QString outputFile() const { return {}; }
};

// A PDF file on a page of the chosen paper (US Letter at first) with margins of a quarter inch (the
// printable area of common desktop printers), 1200 dots per inch. The file is the one given, or
// else asked for with a save dialog at each document.
class PdfPrintTarget : public PrintTarget {
public:
    // `files` may be null when `path` is given.
    explicit PdfPrintTarget(FileChooser* files, QString path = {});
    ~PdfPrintTarget() override;

    QString deviceName() const override;
    void setLandscape(bool landscape) override { mLandscape = landscape; }
    bool landscape() const override { return mLandscape; }
    void setPaper(QPageSize::PageSizeId paper) override { mPaper = paper; }
    QPageSize::PageSizeId paper() const override { return mPaper; }
    QSizeF printableInches() const override;
    QPaintDevice* beginDocument(const QString& docName) override;
    bool endDocument() override;
    QString outputFile() const override { return mCurrent; }
    QString startProblem() const override { return mProblem; }

    static constexpr double kMarginInches = 0.25;
    static constexpr int kResolutionDpi = 1200;

private:
    QPageLayout layout() const;
    FileChooser* mFiles;
    QString mPath;
    QString mCurrent;
    QString mProblem;
    bool mLandscape = false;
    QPageSize::PageSizeId mPaper = QPageSize::Letter;
    std::unique_ptr<QPdfWriter> mWriter;
};

} // namespace fenmap
