// The Qt side of the output dialogs' interfaces: the Yes/No box, the font dialog and the
// system's default printer.
#pragma once

#include "output/outputprompts.h"
#include "output/print/printtarget.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QPrinter;

namespace fenmap {

class QtYesNoPrompt : public YesNoPrompt {
public:
    explicit QtYesNoPrompt(QWidget* parent) : mParent(parent) {}
    bool askYesNo(const QString& text, const QString& title) override;

private:
    QPointer<QWidget> mParent;
};

class QtFontChooser : public FontChooser {
public:
    explicit QtFontChooser(QWidget* parent) : mParent(parent) {}
    std::optional<QFont> chooseFont(const QFont& initial) override;

private:
    QPointer<QWidget> mParent;
};

// The default printer of the system through QPrinter (high resolution, printable area only).
class QtPrinterTarget : public PrintTarget {
public:
    QtPrinterTarget();
    ~QtPrinterTarget() override;
    // True when the system has a default printer.
    static bool available();

    QString deviceName() const override;
    void setLandscape(bool landscape) override;
    bool landscape() const override;
    void setPaper(QPageSize::PageSizeId paper) override;
    QPageSize::PageSizeId paper() const override;
    QSizeF printableInches() const override;
    QPaintDevice* beginDocument(const QString& docName) override;
    bool endDocument() override { return true; }
    QString startProblem() const override { return mProblem; }

private:
    std::unique_ptr<QPrinter> mPrinter;
    QString mProblem;
};

} // namespace fenmap
