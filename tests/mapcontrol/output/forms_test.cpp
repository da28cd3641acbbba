// The output forms driven through their widgets, offscreen: frmPrint, frmExportMap,
// frmIdentify and frmLayerSymbol over small shapefiles.
#include "output/export/frmexportmap.h"
#include "output/identify/frmidentify.h"
#include "output/print/frmprint.h"
#include "output/symbology/frmlayersymbol.h"
#include "outputtestsupport.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace fenmap {
namespace {

// A colour chooser that answers every colour request as if the dialog were cancelled.
struct NoColors : ColorChooser {
    std::optional<qint32> chooseColor(qint32) override { return std::nullopt; }
};

// A font chooser that ignores the current font and always returns the one stored in font.
struct OneFont : FontChooser {
    QFont font;
    std::optional<QFont> chooseFont(const QFont&) override { return font; }
};

// Finds a child widget by type and object name. A missing one adds a non-fatal failure naming it,
// and the null pointer is still returned.
template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

class Forms : public ::testing::Test {
protected:
    // Two overlapping parcels with VALUE 0 and 100. The 200 m square extent in 200 x 200 pixels
    // gives one metre a pixel.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::writeShapefile(
            dir.path(), "parcels", "polygon", 32610, {{"NAME"}, {"VALUE", true}},
            {{"POLYGON ((500010 4100010,500010 4100100,500100 4100100,500100 4100010,"
              "500010 4100010))",
              {"North parcel", 0.0}},
             {"POLYGON ((500050 4100050,500050 4100150,500150 4100150,500150 4100050,"
              "500050 4100050))",
              {"South parcel", 100.0}}}));
        view.setCoordinateSystem(CoordSys::projected(32610));
        view.setViewportSize(QSize(200, 200));
        ASSERT_TRUE(view.addLayer(test::openLayer(dir.path(), "parcels")));
        ASSERT_TRUE(view.setExtent(Rectangle(500000, 4100200, 500200, 4100000)));
    }
    QTemporaryDir dir;
    MapView view;
    // messages keeps the text and icon of each message shown. files hands queued paths to file
    // dialogs and counts how often it is asked. question answers yes/no questions from its list
    // and records them.
    test::RecordingMessages messages;
    test::QueuedFiles files;
    test::ScriptedYesNo question;
};

// Pressing OK with no file name shows one message and keeps the dialog open. At factor 1 the 200 x
// 200 view takes 200 x 200 x 3 = 120000 bytes, shown as .11 Megabytes. Command1 opens the save
// dialog, whose queued path fills Text1. The second OK writes map.bmp and map.bpw and closes the
// form with no further message.
TEST_F(Forms, ExportAsksForANameThenWritesBitmapAndWorldFile) {
    frmExportMap form(messages, files);
    form.MapArea = &view;
    form.show();
    QPushButton* save = child<QPushButton>(form, "OKButton");
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(messages.texts, QStringList{"Please enter a name for the bitmap"});
    EXPECT_TRUE(form.isVisible());

    // The spin box and Text2 must show the same factor.
    auto* factor = child<QSpinBox>(form, "UpDown1");
    factor->setValue(1);
    EXPECT_EQ(child<QLineEdit>(form, "Text2")->text(), "1");
    EXPECT_EQ(child<QLabel>(form, "lblImageSize")->text(), ".11 Megabytes");
    files.answers = {dir.filePath("map.bmp")};
    QTest::mouseClick(child<QPushButton>(form, "Command1"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(form, "Text1")->text(), dir.filePath("map.bmp"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.result().ok);
    EXPECT_TRUE(QFile::exists(dir.filePath("map.bpw")));
    EXPECT_EQ(messages.texts.size(), 1);
}

// A path in a missing folder gives one message with the error icon, starting "The map could not be
// exported.". After the path is corrected, the same dialog succeeds and closes.
TEST_F(Forms, AFailedExportIsReported) {
    frmExportMap form(messages, files);
    form.MapArea = &view;
    form.show();
    QTest::keyClicks(child<QLineEdit>(form, "Text1"), dir.filePath("no/such/folder/map.bmp"));
    QTest::mouseClick(child<QPushButton>(form, "OKButton"), Qt::LeftButton);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith("The map could not be exported."));
    EXPECT_EQ(messages.icons[0], MessageIcon::Error);
    // The dialog stays open with the path as typed, to be corrected.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(child<QLineEdit>(form, "Text1")->text(), dir.filePath("no/such/folder/map.bmp"));
    child<QLineEdit>(form, "Text1")->setText(dir.filePath("map.bmp"));
    QTest::mouseClick(child<QPushButton>(form, "OKButton"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.result().ok);
}

// SetMap must succeed before the form is shown; the first tab is open and the ratio field is
// enabled. Text that is not a number is refused with one message, while "2,000" with a thousands
// comma is accepted.
TEST_F(Forms, PrintToScaleIntoAPdfChosenInTheSaveDialog) {
    frmPrint form(messages, files, question);
    ASSERT_TRUE(form.SetMap(&view));
    form.show();
    EXPECT_EQ(form.windowTitle(), "Print the Map");
    EXPECT_EQ(child<QTabWidget>(form, "sstPrint")->currentIndex(), 0);
    auto* ratio = child<QLineEdit>(form, "txtRatioScale");
    EXPECT_TRUE(ratio->isEnabled());
    QTest::keyClicks(ratio, "abc");
    QTest::mouseClick(child<QPushButton>(form, "cmdPrintNow(1)"), Qt::LeftButton);
    EXPECT_EQ(messages.texts, QStringList{"Invalid ratio scale entered."});

    ratio->setText("2,000");
    // The single queued yes answers the one question asked when printing.
    question.answers = {true};
    // When a system printer exists, chkPdf is ticked to send the output to a file. Either way the
    // save dialog is asked exactly once, and the PDF written there must be over 1000 bytes.
    const bool systemPrinter = QtPrinterTarget::available();
    if (systemPrinter)
        child<QCheckBox>(form, "chkPdf")->setChecked(true);
    files.answers = {dir.filePath("print.pdf")};
    QTest::mouseClick(child<QPushButton>(form, "cmdPrintNow(1)"), Qt::LeftButton);
    EXPECT_EQ(question.questions.size(), 1);
    EXPECT_EQ(files.asked, 1);
    EXPECT_TRUE(form.model().printed());
    EXPECT_GT(QFile(dir.filePath("print.pdf")).size(), 1000);
}

// The point (500070, 4100070) lies in both parcels. Identify takes window coordinates, so the
// point goes through fromMapPoint first. Choosing the second entry fills the list with three
// lines, with its NAME second.
TEST_F(Forms, IdentifyListsTheFeaturesAndShowsTheChosenOne) {
    frmIdentify form;
    form.SetMap(&view);
    const QPointF p = view.fromMapPoint(Point(500070, 4100070));
    form.Identify(p.x(), p.y());
    form.show();
    EXPECT_EQ(form.windowTitle(), "Identify Results");
    EXPECT_EQ(child<QLabel>(form, "lblFeatFound")->text(), "2 features found");
    auto* ids = child<QComboBox>(form, "cboIDList");
    ASSERT_EQ(ids->count(), 2);
    EXPECT_EQ(ids->itemText(1), "South parcel");
    ids->setCurrentIndex(1);
    auto* list = child<QListWidget>(form, "lstFeatList");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "NAME = South parcel");
    EXPECT_EQ(child<QLabel>(form, "lblShapeType")->text(), "Shape Type:  Polygon");
}

// Three forms are used in turn on layer 0. Each is destroyed at the end of its block, while the
// renderer it set stays on the view. VALUE runs from 0 to 100, so five classes step by 20 and the
// legend runs from "Less than 20.00" to ">= 80.00". Apply starts disabled.
TEST_F(Forms, LayerSymbolBuildsClassesThroughItsWidgetsAndReopensOnThem) {
    NoColors colors;
    {
        frmLayerSymbol form(colors, question);
        form.SetMap(&view);
        form.setLayerIndex(0);
        ASSERT_TRUE(form.Startup());
        form.show();
        EXPECT_EQ(form.windowTitle(), "Symbol properties for the PARCELS layer.");
        auto* tabs = child<QTabWidget>(form, "sstSymbol");
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_FALSE(tabs->isTabEnabled(5)); // no Z values
        tabs->setCurrentIndex(2);
        EXPECT_FALSE(child<QPushButton>(form, "cmdApply")->isEnabled());
        child<QComboBox>(form, "cboClassField")->setCurrentText("VALUE");
        child<QSpinBox>(form, "spnClasses")->setValue(5);
        QTest::mouseClick(child<QPushButton>(form, "cmdClassReset"), Qt::LeftButton);
        auto* legend = child<QListWidget>(form, "lstClassLegend");
        ASSERT_EQ(legend->count(), 5);
        EXPECT_EQ(legend->item(0)->text(), "Less than 20.00");
        EXPECT_EQ(legend->item(4)->text(), ">= 80.00");
        QTest::mouseClick(child<QPushButton>(form, "cmdOK"), Qt::LeftButton);
    }
    // Pressing OK applied the classes, so the view now holds a class-breaks renderer for layer 0.
    ASSERT_TRUE(view.renderer(0));
    EXPECT_EQ(view.renderer(0)->kind(), RendererKind::ClassBreaks);

    // Standard labels in the font chosen in the font dialog.
    {
        frmLayerSymbol form(colors, question);
        OneFont fonts;
        fonts.font = QFont(QStringLiteral("DejaVu Serif"), 14);
        // The font button shows the chosen family. Apply then stores a label renderer on NAME
        // whose symbol uses the chosen 14-point font.
        form.setFontChooser(fonts);
        form.SetMap(&view);
        form.setLayerIndex(0);
        ASSERT_TRUE(form.Startup());
        child<QTabWidget>(form, "sstSymbol")->setCurrentIndex(3);
        child<QComboBox>(form, "cboLabelField")->setCurrentText("NAME");
        QTest::mouseClick(child<QPushButton>(form, "cmdLabelFont"), Qt::LeftButton);
        EXPECT_EQ(child<QPushButton>(form, "cmdLabelFont")->text(), "DejaVu Serif");
        QTest::mouseClick(child<QPushButton>(form, "cmdApply"), Qt::LeftButton);
        auto labels = std::dynamic_pointer_cast<LabelRenderer>(view.renderer(0));
        ASSERT_TRUE(labels);
        EXPECT_EQ(labels->field(), "NAME");
        EXPECT_EQ(labels->symbol().font().pointSize(), 14);
        // Back to classes for the reopening below.
        view.setRenderer(0, nullptr);
    }
    {
        // Builds the class breaks on VALUE again and closes with OK, which leaves them on the
        // layer.
        frmLayerSymbol form(colors, question);
        form.SetMap(&view);
        form.setLayerIndex(0);
        ASSERT_TRUE(form.Startup());
        child<QTabWidget>(form, "sstSymbol")->setCurrentIndex(2);
        child<QComboBox>(form, "cboClassField")->setCurrentText("VALUE");
        QTest::mouseClick(child<QPushButton>(form, "cmdClassReset"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(form, "cmdOK"), Qt::LeftButton);
    }
    // A fresh form reads the layer's class-breaks renderer at Startup. It opens on the class tab,
    // index 2, with the five classes listed.
    frmLayerSymbol again(colors, question);
    again.SetMap(&view);
    again.setLayerIndex(0);
    ASSERT_TRUE(again.Startup());
    EXPECT_EQ(child<QTabWidget>(again, "sstSymbol")->currentIndex(), 2);
    EXPECT_EQ(child<QListWidget>(again, "lstClassLegend")->count(), 5);
}

} // namespace
} // namespace fenmap
