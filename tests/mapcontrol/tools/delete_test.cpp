// Delete and Change Color from the shape menu, headless, on SQLite and on PostgreSQL: only
// what is highlighted is acted on, a deleted object's record leaves the layer it came from
// (found by its key after earlier deletes have packed the layer), default objects go only
// after asking, a template stays as it is, and the database rows stay.
#include "drawingfixture.h"

#include "tools/preconfig.h"
#include "tools/selection.h"

namespace fenmap::testing {
namespace {

class ScriptedQuestion : public SharedDeleteQuestion {
public:
    bool answer = false;
    QStringList asked;
    bool confirmSharedDelete(const QString& text) override {
        asked << text;
        return answer;
    }
};

class DeleteTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        if (IsSkipped())
            return;
        ctx.provide<SharedDeleteQuestion>(&question);
        folders.preConfigFolder = temp.filePath(QStringLiteral("GIS/Data/Pre-Config"));
    }
    void drawRoute(const QString& name, double northing) {
        dialogs.trailData = [name](TrailDataModel& m) { fillAndConfirm(m, name); };
        press("AddTrail");
        tracker.queue(line(500000, northing, 1000));
        clickAt(505000, 4100000);
    }
    void selectAt(double e, double n) {
        press("SelectItem");
        clickAt(e, n);
    }
    // The names of a line layer's records, in file order.
    QStringList recordNames(const QString& layer) const {
        QStringList out;
        MapLayerPtr l = OpenLayer(folders.gisDataFolder, layer);
        for (RecordsetPtr rs = l ? l->records() : nullptr; rs && !rs->eof(); rs->moveNext())
            out << rs->field("Name")->value().toString() + "/" +
                       rs->field("Desc")->value().toString();
        return out;
    }
    // What the next start of the control loads.
    ModuleState restart() {
        ModuleState next;
        next.initialise();
        next.IncidentConnection = state.IncidentConnection;
        EXPECT_TRUE(LoadMissionObjects(next, folders.gisDataFolder, 7, 3, view.coordinateSystem()));
        return next;
    }

    ScriptedQuestion question;
};

TEST_P(DeleteTest, ADeletedRouteLeavesItsLayerAndStaysDeleted) {
    drawRoute("First", 4100000);
    drawRoute("Second", 4102000);
    press("AddArc");
    tracker.queue(line(500000, 4104000, 1000));
    clickAt(505000, 4100000);
    ASSERT_EQ(sink.texts(), QStringList());
    ASSERT_EQ(recordNames("Mission7ln"), QStringList({"First/Trail", "Second/Trail", "/GLine"}));

    // The day loaded again, as after a restart: the objects come from the layer.
    ASSERT_TRUE(LoadMissionObjects(state, folders.gisDataFolder, 7, 3, view.coordinateSystem()));
    selectAt(500100, 4100000);
    ASSERT_EQ(state.CurrentSelection->pTrail->TrailName(), "First");
    rshapeClick(ctx);
    EXPECT_EQ(recordNames("Mission7ln"), QStringList({"Second/Trail", "/GLine"}));
    EXPECT_EQ(state.colMissionRoutes->count(), 1);
    // The pack moved every record up; the next delete still finds its own.
    selectAt(500100, 4102000);
    ASSERT_EQ(state.CurrentSelection->pTrail->TrailName(), "Second");
    rshapeClick(ctx);
    EXPECT_EQ(recordNames("Mission7ln"), QStringList({"/GLine"}));
    EXPECT_EQ(sink.texts(), QStringList());
    EXPECT_TRUE(question.asked.isEmpty()) << "a mission's own route goes without asking";
    // The rows stay: call assignments refer to them.
    EXPECT_EQ(rows("ms_trail"), 2);

    const ModuleState next = restart();
    EXPECT_EQ(next.colMissionRoutes->count(), 0);
    EXPECT_EQ(next.colDrawnLines->count(), 1);
}

TEST_P(DeleteTest, ADefaultRouteGoesOnlyAfterAsking) {
    dialogs.dtData = [](DTDataModel& m) { fillAndConfirm(m, "Forest road"); };
    press("DefaultTrail");
    tracker.queue(line(500000, 4100000, 1000));
    clickAt(505000, 4100000);
    ASSERT_EQ(records("DefaultTrails"), 1);

    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        question.answer = yes;
        question.asked.clear();
        selectAt(500100, 4100000);
        ASSERT_TRUE(state.CurrentSelection->pTrail);
        rshapeClick(ctx);
        ASSERT_EQ(question.asked.size(), 1);
        EXPECT_TRUE(question.asked[0].contains("Forest road"));
        EXPECT_EQ(records("DefaultTrails"), yes ? 0 : 1);
        EXPECT_EQ(state.colDefaultRoutes->count(), yes ? 0 : 1);
    }
    EXPECT_EQ(rows("dfltrail"), 1);
    EXPECT_EQ(restart().colDefaultRoutes->count(), 0);
}

TEST_P(DeleteTest, OnlyWhatIsHighlightedIsDeleted) {
    auto ring = std::make_shared<clsConRing>();
    ring->setConRing(std::make_shared<Ellipse>(Ellipse::circle(Point(500000, 4100000), 500)));
    state.colDistanceRings->add(ring);
    drawRoute("Kept", 4105000);

    // A ring selected, then another tool chosen (which unselects it): Delete removes nothing.
    selectAt(500000, 4100000);
    ASSERT_EQ(state.CurrentSelection->pConRing, ring);
    clearSelectedFlags(*state.CurrentSelection);
    rshapeClick(ctx);
    EXPECT_EQ(state.colDistanceRings->count(), 1);

    // A finished Change Color ends the selection: a later Delete removes nothing.
    selectAt(500100, 4105000);
    ASSERT_TRUE(state.CurrentSelection->pTrail);
    colors.answers.push_back(0x00FFFF);
    dshapeClick(ctx);
    EXPECT_EQ(state.colMissionRoutes->item(1)->AreaColor(), 0x00FFFF);
    EXPECT_EQ(state.CurrentSelection->TypeInt, 0);
    rshapeClick(ctx);
    EXPECT_EQ(state.colMissionRoutes->count(), 1);
    EXPECT_EQ(records("Mission7ln"), 1);

    // A highlighted ring, which has no record, goes from memory.
    selectAt(500000, 4100000);
    rshapeClick(ctx);
    EXPECT_EQ(state.colDistanceRings->count(), 0);
}

TEST_P(DeleteTest, AnObjectFromATemplateLeavesTheTemplateAlone) {
    auto drawn = std::make_shared<clsTrail>();
    drawn->setAreaLine(line(500000, 4100000, 1000));
    state.colDrawnLines->add(drawn);
    ASSERT_TRUE(
        savePreConfig(state, folders.preConfigFolder, "Valley", view.coordinateSystem()).isEmpty());
    state.colDrawnLines = makeCollection<TrailPtr>();
    ASSERT_TRUE(
        openPreConfig(state, folders.preConfigFolder, "Valley", view.coordinateSystem(), sink));
    ASSERT_EQ(state.colDrawnLines->count(), 1);

    selectAt(500100, 4100000);
    ASSERT_TRUE(state.CurrentSelection->pTrail);
    rshapeClick(ctx);
    EXPECT_EQ(state.colDrawnLines->count(), 0);
    MapLayerPtr tpl = OpenLayer(folders.preConfigFolder, "Valleyln");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->records()->recordCount(), 1);
}

std::string paramName(const ::testing::TestParamInfo<fenmap::test::Backend>& info) {
    return fenmap::test::backendName(info.param).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, DeleteTest,
                         ::testing::Values(fenmap::test::Backend::Sqlite,
                                           fenmap::test::Backend::PostgreSql),
                         paramName);

} // namespace
} // namespace fenmap::testing
