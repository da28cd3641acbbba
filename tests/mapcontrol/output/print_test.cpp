// Printing to scale: units, the typed ratio, every message of the print object, the part of a
// map too large for the page, PDF page sizes per paper, and PDFs printed at 1:24,000 measured
// on the rasterised page.
#include "output/print/clsptsobj.h"
#include "output/print/mapfurniture.h"
#include "output/print/printmodel.h"
#include "outputtestsupport.h"
#include "testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace fenmap {
namespace {

using test::ImagePrintTarget;
using test::RecordingMessages;
using test::ScriptedYesNo;

// ---- Units text of a coordinate system

struct UnitsCase {
    int code; // 0: no system
    const char* expected;
    friend std::ostream& operator<<(std::ostream& os, const UnitsCase& c) {
        return os << "EPSG:" << c.code;
    }
};
class MapUnitsText : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(MapUnitsText, FollowsTheSystemsUnit) {
    const UnitsCase c = GetParam();
    const CoordSysPtr cs = c.code ? CoordSys::fromCode(c.code) : nullptr;
    if (c.code) {
        ASSERT_TRUE(cs) << c.code;
    }
    EXPECT_EQ(mapUnitsText(cs.get()), QString::fromLatin1(c.expected)) << c.code;
}

// Units as PROJ's database names them: EPSG:32610 metre, EPSG:2227 US survey foot ("Foot_US"),
// EPSG:2222 international foot ("Foot"), EPSG:4326 degrees.
INSTANTIATE_TEST_SUITE_P(Systems, MapUnitsText,
                         ::testing::Values(UnitsCase{32610, "Meters"}, UnitsCase{2227, "Feet"},
                                           UnitsCase{2222, "Feet"},
                                           UnitsCase{4326, "Decimal Degrees"},
                                           UnitsCase{0, "Unknown"}));

// ---- The typed ratio

struct RatioCase {
    const char* text;
    qint32 expected; // -1: refused
    friend std::ostream& operator<<(std::ostream& os, const RatioCase& c) {
        return os << '"' << c.text << '"';
    }
};
class RatioText : public ::testing::TestWithParam<RatioCase> {};

TEST_P(RatioText, ParsesLikeTheDialog) {
    const RatioCase c = GetParam();
    const std::optional<qint32> r = parseRatioScale(QString::fromLatin1(c.text));
    if (c.expected < 0) {
        EXPECT_FALSE(r) << c.text;
    } else {
        EXPECT_EQ(r.value_or(-2), c.expected) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, RatioText,
                         ::testing::Values(RatioCase{"24000", 24000}, RatioCase{" 24,000 ", 24000},
                                           RatioCase{"24000.4", 24000}, RatioCase{"24000.5", 24000},
                                           RatioCase{"24001.5", 24002}, RatioCase{"2.5e4", 25000},
                                           RatioCase{"0", 0}, RatioCase{"abc", -1},
                                           RatioCase{"", -1}, RatioCase{"24000m", -1},
                                           RatioCase{",5", -1}, RatioCase{"2147483647", 2147483647},
                                           RatioCase{"2147483648", -1}, RatioCase{"-24000", -1}));

// ---- The print object's checks and messages

class PrintObject : public ::testing::Test {
protected:
    // A map in `code` whose extent is w x h map units (viewport of the same proportions).
    void makeMap(int code, double w, double h) {
        view.setCoordinateSystem(CoordSys::fromCode(code));
        view.setViewportSize(QSize(static_cast<int>(std::lround(w / h * 400)), 400));
        view.setExtent(Rectangle(1000, 2000 + h, 1000 + w, 2000));
    }
    clsPTSobj make(const char* units, qint32 ratio) {
        clsPTSobj pts(printer, messages, question);
        pts.MapControl = &view;
        pts.MapUnits = QString::fromLatin1(units);
        pts.RatioScale = ratio;
        return pts;
    }
    MapView view;
    ImagePrintTarget printer{QSizeF(8.0, 10.5), 50};
    RecordingMessages messages;
    ScriptedYesNo question;
};

TEST_F(PrintObject, WidthExactlyThePageIsAcceptedAHundredthMoreIsTooWide) {
    makeMap(2222, 16000, 1000); // feet: 12 * 16000 / 24000 = 8.00 inches
    clsPTSobj fits = make("Feet", 24000);
    fits.PrintNow();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
    ASSERT_EQ(question.questions.size(), 1);
    EXPECT_FALSE(fits.printed()); // answered No

    makeMap(2222, 16020, 1000); // 8.01 inches
    clsPTSobj wide = make("Feet", 24000);
    wide.PrintNow();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0],
              "The scale you specified makes the map too wide for the printed page.\n\n"
              "Your printer is only 8.00 inches wide,\nbut a scale of 1:24000 makes the map "
              "8.01 inches wide.");
    // Then the part that fits is offered (answered No: nothing printed).
    ASSERT_EQ(question.questions.size(), 2);
    EXPECT_TRUE(question.questions[1].startsWith("Print the part around the map's centre"));
    EXPECT_FALSE(wide.printed());
}

TEST_F(PrintObject, TooTallAndTooWideReportsOnlyTheWidth) {
    makeMap(32610, 10000, 10000); // 16.40 inches both ways at 1:24000
    clsPTSobj both = make("Meters", 24000);
    both.PrintNow();
    makeMap(32610, 3000, 8000); // 4.92 x 13.12 inches
    clsPTSobj tall = make("Meters", 24000);
    tall.PrintNow();
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(messages.texts[0].startsWith("The scale you specified makes the map too wide"));
    EXPECT_EQ(messages.texts[1],
              "The scale you specified makes the map too tall for the printed page.\n\n"
              "Your printer is only 10.50 inches tall,\nbut a scale of 1:24000 makes the map "
              "13.12 inches tall.");
    // Each message is followed by the offer of the part that fits, answered No here.
    ASSERT_EQ(question.questions.size(), 2);
    EXPECT_TRUE(question.questions[1].startsWith("Print the part around the map's centre"));
    EXPECT_EQ(printer.documents, 0);
}

TEST_F(PrintObject, TooLargeThenThePartAroundTheCentreThatFits) {
    // 10 km square at 1:24000 is 16.40 inches both ways; the 8 x 10.5 inch page holds
    // 8 * 24000 / 39.37 = 4876.81 m by 10.5 * 24000 / 39.37 = 6400.81 m of it.
    makeMap(32610, 10000, 10000);
    const Rectangle before = view.extent();
    question.answers = {true, true};
    clsPTSobj pts = make("Meters", 24000);
    pts.PrintNow();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith("The scale you specified makes the map too wide"));
    ASSERT_EQ(question.questions.size(), 2);
    EXPECT_EQ(question.questions[0],
              "Print the part around the map's centre that fits the page instead?\n\n"
              "At 1:24000 the page holds 4876.81 x 6400.81 Meters\nof the map's "
              "10000.00 x 10000.00 Meters.");
    // The summary gives the part's printed size: the whole page.
    EXPECT_TRUE(question.questions[1].contains(
        "Printed map extent: \n8.00 inches wide\n10.50 inches tall"));
    ASSERT_TRUE(pts.printed());
    const Rectangle part = pts.printedExtent();
    EXPECT_NEAR(part.width(), 8 * 24000 / 39.37, 1e-6);
    EXPECT_NEAR(part.height(), 10.5 * 24000 / 39.37, 1e-6);
    EXPECT_NEAR(part.center().x(), before.center().x(), 1e-6);
    EXPECT_NEAR(part.center().y(), before.center().y(), 1e-6);
    EXPECT_NEAR(pts.mapRectInches().width(), 8.0, 1e-9);
    EXPECT_NEAR(pts.mapRectInches().height(), 10.5, 1e-9);
    // The map shows what it showed before.
    EXPECT_NEAR(view.extent().width(), before.width(), 1e-6);
    EXPECT_NEAR(view.extent().center().x(), before.center().x(), 1e-6);

    // Too tall only: the width stays whole, the height is cut to the page.
    makeMap(32610, 3000, 8000);
    question.answers = {true, true};
    clsPTSobj tall = make("Meters", 24000);
    tall.PrintNow();
    ASSERT_TRUE(tall.printed());
    EXPECT_NEAR(tall.printedExtent().width(), 3000, 1e-6);
    EXPECT_NEAR(tall.printedExtent().height(), 10.5 * 24000 / 39.37, 1e-6);
}

TEST_F(PrintObject, SummaryOfTheWorkedExampleAndPrintingOnYes) {
    makeMap(32610, 3000, 2000);
    question.answers = {true};
    clsPTSobj pts = make("Meters", 24000);
    pts.PrintNow();
    ASSERT_EQ(question.questions.size(), 1);
    EXPECT_EQ(question.questions[0],
              "DO YOU WISH TO CONTINUE?\nPage Size: \n8.00 inches wide\n10.50 inches tall\n\n"
              "Printed map extent: \n4.92 inches wide\n3.28 inches tall\n\nRATIO SCALE\n1:24000\n\n"
              "SCALE TO MAP UNITS\nOne inch equals 609.60 Meters");
    EXPECT_DOUBLE_EQ(pts.OneInchToUnits, 24000 / 39.37);
    ASSERT_TRUE(pts.printed());
    EXPECT_EQ(printer.docName, "MyMap");
    // Centred in the printable area.
    EXPECT_NEAR(pts.mapRectInches().center().x(), 4.0, 1e-9);
    EXPECT_NEAR(pts.mapRectInches().center().y(), 5.25, 1e-9);
    EXPECT_TRUE(messages.texts.isEmpty());
}

struct RefusalCase {
    const char* units;
    qint32 ratio;
    bool withMap;
    const char* message;
    friend std::ostream& operator<<(std::ostream& os, const RefusalCase& c) {
        return os << c.units << " 1:" << c.ratio << (c.withMap ? "" : " without a map");
    }
};
class PrintObjectRefuses : public PrintObject, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PrintObjectRefuses, WithItsMessageAndPrintsNothing) {
    const RefusalCase c = GetParam();
    makeMap(32610, 3000, 2000);
    clsPTSobj pts = make(c.units, c.ratio);
    if (!c.withMap)
        pts.MapControl = nullptr;
    pts.PrintNow();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QString::fromLatin1(c.message));
    EXPECT_TRUE(question.questions.isEmpty());
    EXPECT_EQ(printer.documents, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, PrintObjectRefuses,
    ::testing::Values(
        RefusalCase{
            "Unknown", 24000, true,
            "Map units property not correctly set.\nSet it as a string, FEET, METERS, or DD."},
        RefusalCase{
            "meters", 24000, true,
            "Map units property not correctly set.\nSet it as a string, FEET, METERS, or DD."},
        RefusalCase{"Meters", 24000, false,
                    "Please set MapControl property before using\nthe PrintNow method."},
        RefusalCase{"Meters", 0, true,
                    "Please set the RatioScale or OneInchToScale property\nbefore using the "
                    "PrintNow method."},
        // A degree has no single length on paper: ratio printing is refused.
        RefusalCase{"Decimal Degrees", 24000, true,
                    "The projection must be set before the map will print correctly."}));

// ---- The dialog's model

TEST(PrintDialog, UnitsStayWithTheDialogAndUnknownIsRefused) {
    ImagePrintTarget printer(QSizeF(8.0, 10.5), 50);
    RecordingMessages messages;
    ScriptedYesNo question;
    PrintModel model(printer, messages, question);
    MapView view;
    EXPECT_FALSE(model.SetMap(&view));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], "The projection must be set before the map will print correctly.");
    EXPECT_EQ(messages.icons[0], MessageIcon::Information);

    view.setCoordinateSystem(CoordSys::fromCode(2227));
    EXPECT_TRUE(model.SetMap(&view));
    model.activate();
    EXPECT_EQ(model.unitsText(), "Feet");
    EXPECT_TRUE(model.scaleEnabled);
    EXPECT_EQ(model.lblDefaultPrinter, "Test printer");

    view.setViewportSize(QSize(300, 200));
    view.setExtent(Rectangle(0, 2000, 3000, 0));
    for (const char* typed : {"abc", "-5"}) {
        model.txtRatioScale = QString::fromLatin1(typed);
        model.cmdPrintNow(1);
        EXPECT_EQ(messages.texts.last(), "Invalid ratio scale entered.") << typed;
        EXPECT_EQ(messages.titles.last(), "Stop");
        EXPECT_EQ(messages.icons.back(), MessageIcon::Error);
    }
    model.txtRatioScale = QStringLiteral("0");
    model.cmdPrintNow(1);
    EXPECT_TRUE(messages.texts.last().startsWith("Please set the RatioScale"));
    EXPECT_EQ(printer.documents, 0);

    // Fill the page: one document, landscape by default.
    model.cmdPrintNow(0);
    EXPECT_EQ(printer.documents, 1);
    EXPECT_TRUE(printer.landscape());
    EXPECT_TRUE(model.printed());
}

// A printer that cannot start says why, from the dialog's "fill the page" and from printing
// to scale alike; a cancelled choice of file stays silent.
class UnstartablePrinter : public ImagePrintTarget {
public:
    UnstartablePrinter() : ImagePrintTarget(QSizeF(8.0, 10.5), 50) {}
    QPaintDevice* beginDocument(const QString&) override { return nullptr; }
    QString startProblem() const override { return problem; }
    QString problem = QStringLiteral("The printer Test printer is not ready.");
};

TEST(PrintDialog, APrinterThatCannotStartSaysWhy) {
    MapView view;
    view.setCoordinateSystem(CoordSys::fromCode(32610));
    view.setViewportSize(QSize(300, 200));
    view.setExtent(Rectangle(0, 2000, 3000, 0));
    UnstartablePrinter printer;
    RecordingMessages messages;
    ScriptedYesNo question;
    PrintModel model(printer, messages, question);
    ASSERT_TRUE(model.SetMap(&view));
    model.cmdPrintNow(0);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0],
              "The printer could not be started. The printer Test printer is not ready.");
    EXPECT_EQ(messages.icons[0], MessageIcon::Error);
    EXPECT_FALSE(model.printed());

    question.answers = {true};
    model.txtRatioScale = QStringLiteral("24000");
    model.cmdPrintNow(1);
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[1], messages.texts[0]);

    printer.problem.clear(); // the user cancelled
    model.cmdPrintNow(0);
    EXPECT_EQ(messages.texts.size(), 2);
}

TEST(PrintDialog, APdfThatCannotBeWrittenNamesItsFile) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("no/such/folder/map.pdf"));
    PdfPrintTarget printer(nullptr, pdf);
    EXPECT_EQ(printer.beginDocument(QStringLiteral("MyMap")), nullptr);
    EXPECT_TRUE(printer.startProblem().startsWith(
        QStringLiteral("The file %1 cannot be written").arg(QDir::toNativeSeparators(pdf))))
        << printer.startProblem().toStdString();
}

// ---- Grid spacing and lines

TEST(PrintGrid, SpacingFollowsTheScale) {
    // 1 km at the topographic scales; otherwise lines at least 25 mm apart.
    const std::pair<double, double> cases[] = {{24000, 1000},  {25000, 1000},  {50000, 2000},
                                               {10000, 500},   {100000, 5000}, {2000, 100},
                                               {250000, 10000}};
    for (auto [ratio, spacing] : cases)
        EXPECT_EQ(gridSpacingMetres(ratio), spacing) << ratio;
}

TEST(PrintGrid, OnAGeographicMapTheCentralMeridianLineFollowsLongitude123West) {
    // WGS 84 UTM zone 10N has its central meridian, easting 500000 m, at 123 deg W (PROJ).
    const CoordSysPtr geographic = CoordSys::geographic(4326);
    ASSERT_TRUE(geographic);
    const Rectangle shown(-123.5, 45.5, -122.5, 44.5);
    const QRectF target(0, 0, 1000, 1000);
    const UtmGrid grid = utmGridLines(geographic, shown, target, 250000);
    ASSERT_TRUE(grid.system);
    EXPECT_EQ(grid.description, "UTM zone 10N, WGS 1984");
    bool found = false;
    for (const GridLine& line : grid.lines) {
        if (!line.easting || line.value != 500000)
            continue;
        found = true;
        EXPECT_EQ(line.label, "500000mE");
        for (const QPointF& p : line.path)
            EXPECT_NEAR(p.x(), 500.0, 1e-6); // x of -123 deg
    }
    EXPECT_TRUE(found);
}

// ---- A PDF at 1:24,000 measured on the page

class PdfAtScale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::haveTool("pdftoppm"))
            GTEST_SKIP() << "pdftoppm is not installed";
        ASSERT_TRUE(dir.isValid());
        // A 2,400 m square in UTM zone 10N, south-west corner at (500000, 4100000).
        ASSERT_TRUE(test::writeShapefile(
            dir.path(), "square", "polygon", 32610, {},
            {{"POLYGON ((500000 4100000,500000 4102400,502400 4102400,502400 4100000,"
              "500000 4100000))"}}));
        MapLayerPtr layer = test::openLayer(dir.path(), "square");
        ASSERT_TRUE(layer);
        view.setCoordinateSystem(CoordSys::projected(32610));
        view.setViewportSize(QSize(560, 560));
        ASSERT_TRUE(view.addLayer(layer));
        Symbol* s = view.layerSymbol(0);
        s->setColor(rgb(255, 0, 0));
        s->setOutline(false);
        view.setExtent(Rectangle(499800, 4102600, 502600, 4099800));
    }
    QTemporaryDir dir;
    MapView view;
};

TEST_F(PdfAtScale, TheSquareIs100MillimetresAndTheGridLinesOneKilometreApart) {
    const QString pdf = dir.filePath("map.pdf");
    PdfPrintTarget printer(nullptr, pdf);
    RecordingMessages messages;
    ScriptedYesNo question;
    question.answers = {true};
    PrintModel model(printer, messages, question);
    ASSERT_TRUE(model.SetMap(&view));
    model.furniture.title = QStringLiteral("Square test");
    model.txtRatioScale = QStringLiteral("24,000");
    model.cmdPrintNow(1);
    ASSERT_TRUE(model.printed()) << messages.texts.join("|").toStdString();
    EXPECT_EQ(model.outputFile(), pdf);

    const int dpi = 400;
    const QImage page = test::pdfPage(pdf, dpi);
    ASSERT_FALSE(page.isNull());
    const double mmPerPixel = 25.4 / dpi;
    // The red square: its box on the page.
    const QRect square = test::colourBox(page, QColor(255, 0, 0), 90);
    ASSERT_FALSE(square.isEmpty());
    EXPECT_NEAR(square.width() * mmPerPixel, 100.0, 0.3);
    EXPECT_NEAR(square.height() * mmPerPixel, 100.0, 0.3);
    // Centred on the Letter page (the printable area is centred too).
    // The square and the map share their centre, which is the page's (Letter, equal margins).
    EXPECT_NEAR((square.left() + square.right() + 1) / 2.0 * mmPerPixel, 8.5 * 25.4 / 2, 0.3);
    EXPECT_NEAR((square.top() + square.bottom() + 1) / 2.0 * mmPerPixel, 11.0 * 25.4 / 2, 0.3);
    // Grid lines across the middle row of the square: easting 501000 and 502000 m, blue on red.
    const int row = square.center().y();
    std::vector<double> lines;
    int runStart = -1;
    for (int x = square.left(); x <= square.right() + 1; ++x) {
        const QRgb p = x <= square.right() ? page.pixel(x, row) : qRgb(255, 0, 0);
        const bool blue = qBlue(p) > qRed(p);
        if (blue && runStart < 0)
            runStart = x;
        if (!blue && runStart >= 0) {
            lines.push_back((runStart + x - 1) / 2.0);
            runStart = -1;
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    const double kmOnPaper = 1000.0 / 24000 * 1000; // 41.667 mm
    RecordProperty("square_width_mm",
                   QString::number(square.width() * mmPerPixel, 'f', 3).toStdString());
    RecordProperty("square_height_mm",
                   QString::number(square.height() * mmPerPixel, 'f', 3).toStdString());
    RecordProperty("grid_spacing_mm",
                   QString::number((lines[1] - lines[0]) * mmPerPixel, 'f', 3).toStdString());
    EXPECT_NEAR((lines[1] - lines[0]) * mmPerPixel, kmOnPaper, 0.3);
    EXPECT_NEAR((lines[0] - square.left()) * mmPerPixel, kmOnPaper, 0.3);
}

TEST_F(PdfAtScale, TheCentredPartOfATooLargeMapKeepsTheScale) {
    // 20 km around the square's centre: 32.8 inches at 1:24,000, far wider than the page. The
    // part that fits is printed, on A4 in landscape, and the square keeps its 100 mm.
    ASSERT_TRUE(view.setExtent(Rectangle(491200, 4111200, 511200, 4091200)));
    const QString asked = dir.filePath("part");
    test::QueuedFiles files;
    files.answers = {asked};
    PdfPrintTarget printer(&files);
    RecordingMessages messages;
    ScriptedYesNo question;
    question.answers = {true, true};
    PrintModel model(printer, messages, question);
    ASSERT_TRUE(model.SetMap(&view));
    model.txtRatioScale = QStringLiteral("24000");
    model.cboPaper = 3; // A4
    model.optScaleLand = true;
    model.cmdPrintNow(1);
    ASSERT_TRUE(model.printed()) << messages.texts.join("|").toStdString();
    // Saved with its suffix, and the planner is told where.
    const QString pdf = dir.filePath("part.pdf");
    EXPECT_EQ(model.outputFile(), pdf);
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(messages.texts[0].startsWith("The scale you specified makes the map too wide"));
    EXPECT_EQ(messages.texts[1], "The map was saved in " + QDir::toNativeSeparators(pdf) + ".");

    const int dpi = 300;
    const QImage page = test::pdfPage(pdf, dpi);
    ASSERT_FALSE(page.isNull());
    const double mmPerPixel = 25.4 / dpi;
    EXPECT_NEAR(page.width() * mmPerPixel, 297.0, 0.5);
    EXPECT_NEAR(page.height() * mmPerPixel, 210.0, 0.5);
    const QRect square = test::colourBox(page, QColor(255, 0, 0), 90);
    ASSERT_FALSE(square.isEmpty());
    RecordProperty("part_square_width_mm",
                   QString::number(square.width() * mmPerPixel, 'f', 3).toStdString());
    EXPECT_NEAR(square.width() * mmPerPixel, 100.0, 0.3);
    EXPECT_NEAR(square.height() * mmPerPixel, 100.0, 0.3);
    // The part is centred on the map's centre, which is the square's.
    EXPECT_NEAR((square.left() + square.right() + 1) / 2.0 * mmPerPixel, 297.0 / 2, 0.3);
    EXPECT_NEAR((square.top() + square.bottom() + 1) / 2.0 * mmPerPixel, 210.0 / 2, 0.3);
}

// ---- Paper sizes: the PDF page as pdfinfo reads it

struct PaperCase {
    int index;
    bool landscape;
    double widthPt; // ISO 216 and ANSI sizes in points of 1/72 inch
    double heightPt;
};

void PrintTo(const PaperCase& c, std::ostream* os) {
    *os << PrintModel::paperNames().value(c.index).toStdString()
        << (c.landscape ? " landscape" : " portrait");
}

class PdfPaper : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PdfPaper, PageSizeAsPdfinfoReadsIt) {
    if (!test::haveTool("pdfinfo"))
        GTEST_SKIP() << "pdfinfo is not installed";
    const PaperCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MapView view;
    view.setCoordinateSystem(CoordSys::projected(32610));
    view.setViewportSize(QSize(400, 400));
    view.setExtent(Rectangle(500000, 4101000, 501000, 4100000));
    const QString pdf = dir.filePath("paper.pdf");
    PdfPrintTarget printer(nullptr, pdf);
    RecordingMessages messages;
    ScriptedYesNo question;
    question.answers = {true};
    PrintModel model(printer, messages, question);
    ASSERT_TRUE(model.SetMap(&view));
    model.txtRatioScale = QStringLiteral("24000");
    model.cboPaper = c.index;
    model.optScaleLand = c.landscape;
    model.cmdPrintNow(1);
    ASSERT_TRUE(model.printed()) << messages.texts.join("|").toStdString();
    const std::optional<QByteArray> info = test::runTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
            .match(QString::fromUtf8(*info));
    ASSERT_TRUE(m.hasMatch()) << info->toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), c.widthPt, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), c.heightPt, 0.5);
    // The printable area the scale was checked against is the page less the margins.
    // (Qt gives a layout's inches to two decimals.)
    EXPECT_NEAR(printer.printableInches().width(), c.widthPt / 72 - 0.5, 0.01);
}

// Letter 8.5 x 11 in, Legal 8.5 x 14 in, Tabloid 11 x 17 in; A4 210 x 297 mm, A3 297 x 420 mm.
INSTANTIATE_TEST_SUITE_P(
    Papers, PdfPaper,
    ::testing::Values(PaperCase{0, false, 612, 792}, PaperCase{0, true, 792, 612},
                      PaperCase{1, false, 612, 1008}, PaperCase{2, false, 792, 1224},
                      PaperCase{2, true, 1224, 792}, PaperCase{3, false, 595.276, 841.89},
                      PaperCase{4, false, 841.89, 1190.55}, PaperCase{4, true, 1190.55, 841.89}));

} // namespace
} // namespace fenmap
