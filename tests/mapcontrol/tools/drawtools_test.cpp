// The tools of rings, bearings, sectors, grid, selection, points, labels, drawn shapes, the
// day change and the templates, driven through the mouse-down dispatch with scripted
// tracking, prompts and a scratch incident database; layer records read back through OGR.
#include "toolfixture.h"
#include "tools/annotate.h"
#include "tools/grid.h"
#include "tools/preconfig.h"
#include "tools/rings.h"
#include "tools/selection.h"
#include "tools/toolfolders.h"

#include "mission/store/missionlayers.h"
#include "scratchdb.h"
#include "support/referencetools.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <deque>

using namespace fenmap;

namespace {

// Prompts answered from queues; an empty queue answers as a cancel.
class ScriptedPrompts : public ColorChooser, public ChoicePrompt, public TextPrompt {
public:
    // Each prompt kind has its own queue, so a test can queue colours, choices and texts
    // independently; every call takes the front value, and the first item queued answers the first
    // prompt of that kind.
    std::deque<qint32> colors;
    std::deque<int> choices;
    std::deque<QString> texts;
    QStringList titles;    // every prompt's title, in order
    QStringList lastItems; // the items of the last choice
    // The current colour passed in is ignored. The fixed title "colour" is recorded so that
    // `titles` shows where colour prompts fall among the choice and text prompts.
    std::optional<qint32> chooseColor(qint32) override {
        titles << QStringLiteral("colour");
        return pop(colors);
    }
    // The title and items are recorded before the queue is popped, so `lastItems` holds the
    // offered list even when the empty queue makes this choice a cancel.
    std::optional<int> chooseItem(const QString& title, const QStringList& items) override {
        titles << title;
        lastItems = items;
        return pop(choices);
    }
    std::optional<QString> askText(const QString& title, const QString&, const QString&) override {
        titles << title;
        return pop(texts);
    }

private:
    // The front value is copied out before `pop_front`, because the reference from `front()` dies
    // with the pop. An empty queue is left untouched and yields `nullopt`.
    template <class T> static std::optional<T> pop(std::deque<T>& q) {
        if (q.empty())
            return std::nullopt;
        T v = q.front();
        q.pop_front();
        return v;
    }
};

// Builds a single-part line, shared so that it can be queued on the tracker or set on a trail.
LinePtr line(std::initializer_list<Point> points) {
    auto l = std::make_shared<Line>();
    l->addPart(Points(points));
    return l;
}

// Builds a single-ring polygon from the points as given. The tests pass rings whose last point
// does not repeat the first, such as the three-corner triangles below.
PolygonPtr polygon(std::initializer_list<Point> ring) {
    auto p = std::make_shared<Polygon>();
    p->addPart(Points(ring));
    return p;
}

// UTM 10N around (550 km E, 4150 km N), a scratch database with one profile, the layers in a
// temporary folder.
class DrawTools : public fenmap::testing::ToolFixture {
protected:
    // The order matters: the map and its coordinate system come first, since `LoadMissionObjects`
    // uses `view.coordinateSystem()`. The database is opened before the profile is inserted.
    // `MissionID` is set before the load, which names the layers "Mission7...".
    void SetUp() override {
        // EPSG 32610 is WGS 84 / UTM zone 10N. The view spans x 540,000 to 560,000 and y 4,140,000
        // to 4,160,000, a 20 km square around the clicks.
        useMap(32610, Rectangle(540000, 4160000, 560000, 4140000));
        ctx.colors = &prompts;
        ctx.choices = &prompts;
        ctx.texts = &prompts;
        folders.gisDataFolder = dir.filePath(QStringLiteral("GIS/Data"));
        folders.preConfigFolder = dir.filePath(QStringLiteral("GIS/Data/Pre-Config"));
        // One `mkpath` creates both GIS/Data and its Pre-Config child, since the template folder
        // lies inside the data folder.
        QDir().mkpath(folders.preConfigFolder);
        ctx.provide<ToolFolders>(&folders);
        state.IncidentConnection = db.open();
        SubjectProfile p;
        p.iorder = QStringLiteral("Hiker");
        // The POA distances 1, 2 and 4 become ring radii of 1, 2 and 4 km in the ring test.
        p.npoa25 = 1;
        p.npoa50 = 2;
        p.npoa75 = 4;
        p.navgsecahi = 90;
        p.navgseca75 = 0;
        p.navgseca50 = 45;
        p.navgseca25 = 20;
        state.IncidentConnection->insertSubjectProfile(p);
        state.MissionID = 7;
        // The layers of the mission, as the first load makes them.
        LoadMissionObjects(state, folders.gisDataFolder, state.MissionID, state.DayID,
                           view.coordinateSystem());
    }

    // Every record of a layer as "Name|Desc|Day|Color".
    QStringList records(const QString& folder, const QString& layer) {
        // Rows are read in recordset order. A layer that fails to open yields the single row "no
        // layer", so a comparison shows the failure instead of dereferencing null.
        QStringList rows;
        MapLayerPtr l = OpenLayer(folder, layer);
        if (!l)
            return {QStringLiteral("no layer")};
        for (RecordsetPtr rs = l->records(); rs && !rs->eof(); rs->moveNext())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(rs->field(QStringLiteral("Name"))->value().toString(),
                             rs->field(QStringLiteral("Desc"))->value().toString(),
                             rs->field(QStringLiteral("Day"))->value().toString(),
                             rs->field(QStringLiteral("Color"))->value().toString());
        return rows;
    }

    QTemporaryDir dir;
    ToolFolders folders;
    ScriptedPrompts prompts;
    // The database backend is SQLite.
    test::ScratchDatabase db{test::Backend::Sqlite};
};

// The profile prompt lists the one inserted profile. Choice 0 picks it, and one click makes three
// rings at the click point, item 1 to 3 in 25/50/75 order.
TEST_F(DrawTools, ProbabilityRingsOfTheChosenProfile) {
    press("RingsDef");
    prompts.choices = {0};
    clickAt(550000, 4150000);
    EXPECT_EQ(prompts.titles.value(0), kRingsProfileCaption);
    EXPECT_EQ(prompts.lastItems, QStringList{QStringLiteral("Hiker")});
    ASSERT_EQ(state.colProbabilityRings->count(), 3);
    const double radiiKm[] = {1, 2, 4};
    const qint32 colors[] = {kRingColor25, kRingColor50, kRingColor75};
    for (int i = 1; i <= 3; ++i) {
        const ConRingPtr& ring = state.colProbabilityRings->item(i);
        EXPECT_EQ(ring->AreaColor(), colors[i - 1]);
        // UTM 10N at 123 W: the scale factor is 0.99962 to 0.99963 (this map is 50 km off
        // the central meridian); the ring's map radius is the ground radius times it.
        EXPECT_NEAR(ring->ConRing()->height() / 2, radiiKm[i - 1] * 1000 * 0.99963, 0.5);
        EXPECT_NEAR(ring->ConRing()->center().x(), 550000, 100); // within a pixel of the click
    }
    // Cancelled: nothing more.
    clickAt(550000, 4150000);
    EXPECT_EQ(state.colProbabilityRings->count(), 3);
}

TEST_F(DrawTools, SectorBearingAndDistanceRing) {
    press("AngSector");
    // The tracked line runs from the click 1 km west and 1 km north. A colour of 255 is queued for
    // the sector.
    tracker.queue(line({{550000, 4150000}, {549000, 4151000}}));
    prompts.choices = {-1}; // confirmed without a choice: the first row
    prompts.colors = {255};
    clickAt(550000, 4150000);
    ASSERT_EQ(state.colSectors->count(), 1);
    // The sector has seven lines. Its fourth angle label, " 22.5", keeps its leading blank.
    EXPECT_EQ(state.colSectors->item(1)->SectorLines->count(), 7);
    EXPECT_EQ(state.colSectors->item(1)->SecColor, 255);
    EXPECT_EQ(state.colSectors->item(1)->SectorAngles->item(4), QStringLiteral(" 22.5"));

    press("Bearing");
    // The second point lies 1 km east and 1 km north, which gives 45 degrees. The third point, at
    // the origin, does not change the result.
    tracker.queue(line({{550000, 4150000}, {551000, 4151000}, {0, 0}}));
    clickAt(550000, 4150000);
    ASSERT_EQ(state.colBearings->count(), 1);
    EXPECT_EQ(state.colBearings->item(1)->BearingAngle(), 45.0f);

    press("ConcentricRings");
    tracker.queue(std::make_shared<Ellipse>(Ellipse::circle(Point(550000, 4150000), 800)));
    prompts.colors = {0x00FF00};
    clickAt(550000, 4150000);
    // The second tracking returns an empty ellipse, and no colour is queued. The count staying at
    // 1 shows that a click without a drag adds no ring.
    tracker.queue(std::make_shared<Ellipse>()); // a click without a drag
    clickAt(550000, 4150000);
    ASSERT_EQ(state.colDistanceRings->count(), 1);
    EXPECT_EQ(state.colDistanceRings->item(1)->AreaColor(), 0x00FF00);
}

TEST_F(DrawTools, GridNeedsAnAreaAndReportsFailedCandidatesOnce) {
    press("Grid");
    // With no mission area, the grid tool gives only the no-area message.
    clickAt(550000, 4150000);
    EXPECT_EQ(sink.texts(), QStringList{kGridNoAreaMessage});
    EXPECT_EQ(tracker.pending(), 0);

    sink.clear();
    auto area = std::make_shared<clsArea>();
    area->setAreaPolygon(polygon({{545000, 4145000}, {552000, 4145000}, {552000, 4152000}}));
    state.colMissionAreas->add(area);
    // An area so large that no candidate line can be built: one message, not one per line.
    auto huge = std::make_shared<clsArea>();
    // The coordinates near the largest double make every candidate line impossible to build.
    huge->setAreaPolygon(polygon({{0, 0}, {1.7e308, 0}, {1.7e308, 1.7e308}}));
    state.colMissionAreas->add(huge);
    tracker.queue(line({{545000, 4145000}, {546000, 4146000}}));
    prompts.choices = {0};
    clickAt(550000, 4150000);
    EXPECT_GT(area->GetGridCount(), 0);
    // Areas are offered by their 1-based position, one entry per mission area.
    EXPECT_EQ(prompts.lastItems, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    tracker.queue(line({{545000, 4145000}, {546000, 4146000}}));
    prompts.choices = {1};
    clickAt(550000, 4150000);
    // After `sink.clear()`, choosing the huge area gives exactly one `kGridLineError`, however
    // many candidates failed.
    EXPECT_EQ(sink.texts(), QStringList{kGridLineError});
    EXPECT_EQ(huge->GetGridCount(), 0);
}

TEST_F(DrawTools, PointsAndLabelsKeepTheirWholeText) {
    const QString layer = QStringLiteral("Mission7pnt");
    press("PointI");
    // "Twenty-one characters" is 21 characters and "Twenty characters ok" is 20, the limit.
    prompts.texts = {QStringLiteral("Twenty-one characters")}; // 21: refused
    clickAt(550000, 4150000);
    EXPECT_EQ(state.colPointsOfInterest->count(), 0);
    ASSERT_EQ(sink.count(), 1);
    EXPECT_TRUE(sink.texts()[0].contains(QStringLiteral("at most 20 characters")));
    prompts.texts = {QStringLiteral("Twenty characters ok")};
    prompts.colors = {12};
    clickAt(550000, 4150000);
    ASSERT_EQ(state.colPointsOfInterest->count(), 1);
    EXPECT_EQ(state.colPointsOfInterest->item(1)->PntName, QStringLiteral("Twenty characters ok"));

    press("AddText");
    // The label limit is 60 characters: 61 is refused and exactly 60 is kept.
    const QString sixty(60, QLatin1Char('x'));
    prompts.colors = {34};
    prompts.texts = {sixty + QLatin1Char('y')};
    clickAt(551000, 4150000);
    EXPECT_EQ(state.colTextLabels->count(), 0);
    prompts.colors = {34};
    // In the point layer, a point of interest is stored with the Name "PI" and its own text in
    // Desc, so a label with that text would come back as a point.
    prompts.texts = {QStringLiteral("PI")}; // would load as a point of interest
    clickAt(551000, 4150000);
    EXPECT_EQ(state.colTextLabels->count(), 0);
    prompts.colors = {34};
    prompts.texts = {sixty};
    clickAt(551000, 4150000);
    ASSERT_EQ(state.colTextLabels->count(), 1);
    EXPECT_EQ(
        records(folders.gisDataFolder, layer),
        (QStringList{QStringLiteral("PI|Twenty characters ok|0|12"),
                     sixty + QStringLiteral("|") + sixty.left(20) + QStringLiteral("|0|34")}));
    // The three messages are one for the long point name and one for each refused label.
    EXPECT_EQ(sink.count(), 3) << sink.texts().join(QLatin1Char(0x0a)).toStdString();
    // Loaded again, the label has its whole text and the point its name.
    LoadMissionObjects(state, folders.gisDataFolder, state.MissionID, state.DayID,
                       view.coordinateSystem());
    ASSERT_EQ(state.colTextLabels->count(), 1);
    EXPECT_EQ(state.colTextLabels->item(1)->PntName, sixty);
    ASSERT_EQ(state.colPointsOfInterest->count(), 1);
    EXPECT_EQ(state.colPointsOfInterest->item(1)->PntName, QStringLiteral("Twenty characters ok"));
}

TEST_F(DrawTools, DrawnShapesAreStoredWithTheirDayAndComeBackWithIt) {
    // Setting day 3 before drawing stores both shapes with Day 3. Their Desc is "GLine" or
    // "GPoly", and their Name is empty.
    state.DayID = 3;
    press("AddArc");
    tracker.queue(line({{549000, 4149000}, {551000, 4151000}}));
    prompts.colors = {1};
    clickAt(550000, 4150000);
    press("AddPoly");
    tracker.queue(polygon({{549000, 4149000}, {551000, 4149000}, {551000, 4151000}}));
    prompts.colors = {2};
    clickAt(550000, 4150000);
    EXPECT_EQ(records(folders.gisDataFolder, QStringLiteral("Mission7ln")),
              QStringList{QStringLiteral("|GLine|3|1")});
    EXPECT_EQ(records(folders.gisDataFolder, QStringLiteral("Mission7ply")).value(0),
              QStringLiteral("|GPoly|3|2"));

    // New Overlay: day 0, then "2.6" (day 3 again), then text that is no number.
    prompts.texts = {QStringLiteral("0")};
    // Changing to day 0 returns "Map Overlay 1" and empties the drawn lines, since nothing was
    // stored for that day.
    EXPECT_EQ(Command1Click(ctx), QStringLiteral("Map Overlay 1"));
    EXPECT_EQ(state.DayID, 0);
    EXPECT_EQ(state.colDrawnLines->count(), 0);
    // "2.6" rounds to day 3, so the result is "3" and the day-3 line and polygon load again at
    // their stored coordinates.
    prompts.texts = {QStringLiteral("2.6")};
    EXPECT_EQ(Command1Click(ctx), QStringLiteral("3"));
    EXPECT_EQ(state.DayID, 3);
    ASSERT_EQ(state.colDrawnLines->count(), 1);
    ASSERT_EQ(state.colDrawnPolygons->count(), 1);
    EXPECT_NEAR(state.colDrawnLines->item(1)->AreaLine()->part(0).item(0).x(), 549000, 1e-3);
    prompts.texts = {QStringLiteral("day three")};
    // Text that is no number gives `nullopt` and `kDayNotNumeric`, and the day stays at 3.
    EXPECT_EQ(Command1Click(ctx), std::nullopt);
    EXPECT_EQ(sink.texts(), QStringList{kDayNotNumeric});
    EXPECT_EQ(state.DayID, 3);
    // 40000 is beyond `qint16`. Its message is the second in the sink, which was not cleared after
    // the first.
    prompts.texts = {QStringLiteral("40000")};
    EXPECT_EQ(Command1Click(ctx), std::nullopt);
    EXPECT_EQ(sink.texts().value(1), kDayAccessFailed);
}

TEST_F(DrawTools, TemplateSavedAndLoadedOnAnotherMission) {
    auto trail = std::make_shared<clsTrail>();
    trail->setAreaLine(line({{549000, 4149000}, {551000, 4151000}}));
    trail->setAreaColor(5);
    trail->setTrailName(QStringLiteral("ridge"));
    state.colDrawnLines->add(trail);
    auto drawn = std::make_shared<clsArea>();
    drawn->setAreaPolygon(polygon({{549000, 4149000}, {551000, 4149000}, {551000, 4151000}}));
    drawn->setAreaColor(6);
    state.colDrawnPolygons->add(drawn);

    // The name is trimmed to "Team A". Each template layer file is that name with the suffix "ln"
    // or "ply".
    prompts.texts = {QStringLiteral("  Team A  ")};
    createPreConfig(ctx);
    EXPECT_TRUE(
        QFile::exists(QDir(folders.preConfigFolder).filePath(QStringLiteral("Team Aln.shp"))));
    EXPECT_TRUE(
        QFile::exists(QDir(folders.preConfigFolder).filePath(QStringLiteral("Team Aply.prj"))));
    // The line and polygon files count as one template name.
    EXPECT_EQ(listTemplates(state, folders.preConfigFolder), QStringList{QStringLiteral("Team A")});

    // ogrinfo reads the template back: one line named "ridge" in geographic coordinates.
    REQUIRE_TOOL("ogrinfo");
    const auto read = testsupport::runToolText(
        QStringLiteral("ogrinfo"),
        {QStringLiteral("-al"), QStringLiteral("-q"),
         QDir(folders.preConfigFolder).filePath(QStringLiteral("Team Aln.shp"))});
    ASSERT_TRUE(read);
    const QString out = *read;
    EXPECT_TRUE(out.contains(QStringLiteral("Name (String) = ridge"))) << out.toStdString();
    // "LINESTRING (-12" shows longitudes near -123 in degrees, not UTM metres.
    EXPECT_TRUE(out.contains(QStringLiteral("LINESTRING (-12"))) << out.toStdString();

    // Another mission: the day's collections are replaced, the template adds its shapes.
    state.MissionID = 8;
    // Loading mission 8, which has no drawn shapes, empties the collections before the template is
    // applied.
    LoadMissionObjects(state, folders.gisDataFolder, 8, 0, view.coordinateSystem());
    ASSERT_EQ(state.colDrawnLines->count(), 0);
    prompts.choices = {0};
    // Choice 0 picks the only template, "Team A". Its line keeps its name "ridge", and its polygon
    // keeps colour 6.
    loadPreConfig(ctx);
    ASSERT_EQ(state.colDrawnLines->count(), 1);
    ASSERT_EQ(state.colDrawnPolygons->count(), 1);
    EXPECT_EQ(state.colDrawnLines->item(1)->TrailName(), QStringLiteral("ridge"));
    EXPECT_EQ(state.colDrawnPolygons->item(1)->AreaColor(), 6);
    const Point& p = state.colDrawnLines->item(1)->AreaLine()->part(0).item(1);
    EXPECT_NEAR(p.x(), 551000, 1e-3); // 1 mm after a round trip through degrees
    EXPECT_NEAR(p.y(), 4151000, 1e-3);
    EXPECT_TRUE(sink.texts().isEmpty()) << sink.texts().join(QLatin1Char('\n')).toStdString();
}

// A template made by another program (here ogr2ogr from a CSV, whose fields are texts): its
// line layer has neither "Name" nor "Color", its polygon layer a "Color" that is empty in one
// record. The shapes load without a name and in the default colour.
TEST_F(DrawTools, TemplateWithoutNameOrColorLoadsWithDefaults) {
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    const QDir dir(folders.preConfigFolder);
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    // Writes each CSV, converts it to a shapefile in the template folder with EPSG:4008 assigned,
    // then removes the CSV so that only the shapefile remains.
    auto make = [&](const QString& layer, const QByteArray& csv) {
        QFile file(dir.filePath(layer + QStringLiteral(".csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(csv);
        file.close();
        QProcess ogr2ogr;
        ogr2ogr.start(QStringLiteral("ogr2ogr"),
                      {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"),
                       QStringLiteral("-a_srs"), QStringLiteral("EPSG:4008"),
                       dir.filePath(layer + QStringLiteral(".shp")), file.fileName()});
        // The conversion gets up to 30 seconds.
        ASSERT_TRUE(ogr2ogr.waitForFinished(30000));
        ASSERT_EQ(ogr2ogr.exitCode(), 0) << ogr2ogr.readAllStandardError().toStdString();
        QFile::remove(file.fileName());
    };
    // The line layer's text field is "Label", so no Name is found. In the polygon layer, "lake"
    // has an empty Color and "pond" has 255.
    make(QStringLiteral("Otherln"),
         "WKT,Label\n\"LINESTRING (-123.56 37.48,-123.54 37.49)\",ridge\n");
    make(QStringLiteral("Otherply"),
         "WKT,Name,Color\n"
         "\"POLYGON ((-123.56 37.48,-123.55 37.48,-123.55 37.49,-123.56 37.48))\",lake,\n"
         "\"POLYGON ((-123.56 37.48,-123.55 37.48,-123.55 37.47,-123.56 37.48))\",pond,255\n");

    // The template is opened by its name "Other" directly, without the choice prompt.
    ASSERT_TRUE(openPreConfig(state, folders.preConfigFolder, QStringLiteral("Other"),
                              view.coordinateSystem(), sink));
    ASSERT_EQ(state.colDrawnLines->count(), 1);
    const TrailPtr ridge = state.colDrawnLines->item(1);
    EXPECT_EQ(ridge->TrailName(), QString());
    EXPECT_EQ(ridge->AreaColor(), clsTrail().AreaColor());
    ASSERT_TRUE(ridge->AreaLine());
    EXPECT_EQ(ridge->AreaLine()->part(0).count(), 2);
    ASSERT_EQ(state.colDrawnPolygons->count(), 2);
    EXPECT_EQ(state.colDrawnPolygons->item(1)->Areaname(), QStringLiteral("lake"));
    // The empty Color text falls back to the polygon's default colour, while 255 is read as given.
    EXPECT_EQ(state.colDrawnPolygons->item(1)->AreaColor(), clsArea().AreaColor());
    EXPECT_EQ(state.colDrawnPolygons->item(2)->Areaname(), QStringLiteral("pond"));
    EXPECT_EQ(state.colDrawnPolygons->item(2)->AreaColor(), 255);
    EXPECT_TRUE(sink.texts().isEmpty()) << sink.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DrawTools, TemplateNamesThatReachOutsideTheFolderAreRefused) {
    // "../escape" is refused with one message. No "escape" file appears in GIS/Data, the parent of
    // the template folder.
    prompts.texts = {QStringLiteral("../escape")};
    createPreConfig(ctx);
    EXPECT_EQ(sink.count(), 1);
    EXPECT_TRUE(QDir(folders.gisDataFolder).entryList({QStringLiteral("escape*")}).isEmpty());
    // A backslash name pointing at the mission's own layers is refused as well, which adds a
    // second message.
    EXPECT_FALSE(openPreConfig(state, folders.preConfigFolder, QStringLiteral("..\\Mission7"),
                               view.coordinateSystem(), sink));
    EXPECT_EQ(sink.count(), 2);
    // Blanks only: nothing, no message.
    prompts.texts = {QStringLiteral("   ")};
    createPreConfig(ctx);
    EXPECT_EQ(sink.count(), 2);
    EXPECT_TRUE(listTemplates(state, folders.preConfigFolder).isEmpty());
}

struct NameCase {
    const char* name;
    bool accepted;
};

class TemplateNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TemplateNames, Check) {
    // An empty problem text means the name is accepted.
    EXPECT_EQ(templateNameProblem(QString::fromUtf8(GetParam().name)).isEmpty(),
              GetParam().accepted)
        << GetParam().name;
}

// Spaces, hyphens, underscores, non-ASCII letters and a single inner dot pass. Separators, a drive
// colon, a leading dot, wildcards, a tab and any ".." are refused.
INSTANTIATE_TEST_SUITE_P(Names, TemplateNames,
                         ::testing::Values(NameCase{"Team A", true},
                                           NameCase{"north-ridge_2", true},
                                           NameCase{"Sökgebiet", true}, NameCase{"a.b", true},
                                           NameCase{"..", false}, NameCase{"../x", false},
                                           NameCase{"a/b", false}, NameCase{"a\\b", false},
                                           NameCase{"C:x", false}, NameCase{".hidden", false},
                                           NameCase{"a*b", false}, NameCase{"a?b", false},
                                           NameCase{"tab\there", false}, NameCase{"x..y", false}));

// `day` is `nullopt` for every refused text. `outOfRange` is set only for a number beyond
// `qint16`, not for empty or non-numeric text.
struct DayCase {
    const char* text;
    std::optional<qint16> day;
    bool outOfRange;
};

class DayTexts : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayTexts, Parse) {
    // The flag starts false, so the cases that leave it unset read as not out of range.
    bool outOfRange = false;
    EXPECT_EQ(parseDay(QString::fromUtf8(GetParam().text), &outOfRange), GetParam().day)
        << GetParam().text;
    // For example, "2.5" gives 2 and "3.5" gives 4. "1e1" gives 10, "32767.4" gives 32767, and "3
    // days" is refused as a whole.
    EXPECT_EQ(outOfRange, GetParam().outOfRange) << GetParam().text;
}

// Rounding to the nearest, halves to even.
INSTANTIATE_TEST_SUITE_P(
    Texts, DayTexts,
    ::testing::Values(DayCase{"2.6", 3, false}, DayCase{"2.5", 2, false}, DayCase{"3.5", 4, false},
                      DayCase{" 7 ", 7, false}, DayCase{"0", 0, false}, DayCase{"-1", -1, false},
                      DayCase{"1e1", 10, false}, DayCase{"32767.4", 32767, false},
                      DayCase{"40000", std::nullopt, true}, DayCase{"", std::nullopt, false},
                      DayCase{"two", std::nullopt, false}, DayCase{"3 days", std::nullopt, false}));

} // namespace
