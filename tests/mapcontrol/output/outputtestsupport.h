// Helpers of the output tests: recording prompts, a print target painting into an image,
// running the field's command-line tools (gdalinfo, pdftoppm) and reading their output.
#pragma once

#include "support/referencetools.h"

#include "frame/prompts.h"
#include "output/outputprompts.h"
#include "output/print/printtarget.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace fenmap::test {

struct RecordingMessages : MessageSink {
    QStringList texts;
    QStringList titles;
    std::vector<MessageIcon> icons;
    void showMessage(const QString& text, MessageIcon icon, const QString& title) override {
        texts << text;
        titles << title;
        icons.push_back(icon);
    }
};

struct ScriptedYesNo : YesNoPrompt {
    std::deque<bool> answers; // empty: No
    QStringList questions;
    bool askYesNo(const QString& text, const QString&) override {
        questions << text;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

struct QueuedFiles : FileChooser {
    std::deque<QString> answers;
    int asked = 0;
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override {
        ++asked;
        if (answers.empty())
            return std::nullopt;
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A printer whose page is an image of the given printable size at `dpi`.
class ImagePrintTarget : public PrintTarget {
public:
    ImagePrintTarget(QSizeF inches, int dpi) : mInches(inches), mDpi(dpi) {}
    QString deviceName() const override { return QStringLiteral("Test printer"); }
    void setLandscape(bool l) override { mLandscape = l; }
    bool landscape() const override { return mLandscape; }
    void setPaper(QPageSize::PageSizeId p) override { paperSet = p; }
    QPageSize::PageSizeId paper() const override { return paperSet; }
    QSizeF printableInches() const override { return mInches; }
    QPaintDevice* beginDocument(const QString& name) override;
    bool endDocument() override { return ++documents, true; }
    QImage page;
    QString docName;
    int documents = 0;
    QPageSize::PageSizeId paperSet = QPageSize::Letter;

private:
    QSizeF mInches;
    int mDpi;
    bool mLandscape = false;
};

// Runs a reference tool; its standard output. A tool that is missing, cannot run or fails
// fails the running test and gives nullopt (support/referencetools.h).
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments);
// Whether the tool is installed: a test skips only when it is not.
bool haveTool(const QString& program);
// gdalinfo -json of a file; an empty object, and a failed test, when gdalinfo fails or writes
// no JSON.
QJsonObject gdalInfo(const QString& path);
// The first page of a PDF rendered by pdftoppm at `dpi`; null, and a failed test, on failure.
QImage pdfPage(const QString& pdf, int dpi);

// Bounding box of pixels near `colour` (each channel within `tolerance`).
QRect colourBox(const QImage& image, QColor colour, int tolerance);

} // namespace fenmap::test
