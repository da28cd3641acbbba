// The drawing tools set up headless against a real incident database (SQLite, or the
// PostgreSQL server of FENMAP_TEST_PG) and real shapefile layers in a temporary GIS data
// folder: the map tool fixture plus scripted record dialogs and colours.
#pragma once

#include "mission/store/missionlayers.h"
#include "scratchdb.h"
#include "toolfixture.h"
#include "tools/drawing.h"
#include "tools/toolfolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <deque>
#include <functional>

namespace fenmap::testing {

// Record dialogs answered by the test: each handler gets the model as the tool filled it
// and acts as the planner would (fill boxes, press OK or Cancel). A dialog without a
// handler is cancelled.
class ScriptedDialogs : public RecordDialogs {
public:
    std::function<void(DTAreaModel&)> dtArea;
    std::function<void(DTDataModel&)> dtData;
    std::function<void(TrailDataModel&)> trailData;
    std::function<void(AreaDataModel&)> areaData;
    std::function<void(ShadingModel&)> shading;
    QStringList shown; // captions, in the order the dialogs opened

    void showDTArea(DTAreaModel& m) override { run(m, dtArea); }
    void showDTData(DTDataModel& m) override { run(m, dtData); }
    void showTrailData(TrailDataModel& m) override { run(m, trailData); }
    void showAreaData(AreaDataModel& m) override { run(m, areaData); }
    void showShading(ShadingModel& m) override {
        shown << QStringLiteral("Data Shading ");
        if (shading)
            shading(m);
        else
            m.cancel();
    }

private:
    template <class M> void run(M& m, const std::function<void(M&)>& handler) {
        shown << m.caption();
        if (handler)
            handler(m);
        else
            m.cancel();
    }
};

class QueuedColors : public ColorChooser {
public:
    std::deque<qint32> answers;
    std::optional<qint32> chooseColor(qint32) override {
        if (answers.empty())
            return std::nullopt;
        const qint32 c = answers.front();
        answers.pop_front();
        return c;
    }
};

// Fills every box a planner types into with a valid value, then presses OK; a failed check
// is a test failure.
template <class M> void fillAndConfirm(M& m, const QString& name) {
    for (const FieldSpec& f : m.layout()) {
        if (f.readOnly)
            continue;
        if (f.name.contains(QLatin1String("Name")))
            m.setText(f.name, name);
        else if (f.name.startsWith(QLatin1String("txtBaselineDesc")) ||
                 f.name == QLatin1String("txtDirection") ||
                 f.name.startsWith(QLatin1String("txtCondition")) ||
                 f.name == QLatin1String("txtComments"))
            m.setText(f.name, QStringLiteral("along the creek"));
        else
            m.setText(f.name, QStringLiteral("1"));
    }
    const auto failure = m.ok();
    ASSERT_FALSE(failure) << failure->message.toStdString();
}

class DrawingFixture : public ToolFixture,
                       public ::testing::WithParamInterface<fenmap::test::Backend> {
protected:
    void SetUp() override {
        if (GetParam() == fenmap::test::Backend::PostgreSql && fenmap::test::testServer().isEmpty())
            GTEST_SKIP() << "FENMAP_TEST_PG names no PostgreSQL server";
        db = std::make_unique<fenmap::test::ScratchDatabase>(GetParam());
        state.IncidentConnection = std::shared_ptr<IncidentDatabase>(db->open());
        ASSERT_TRUE(temp.isValid());
        folders.gisDataFolder = temp.filePath(QStringLiteral("GIS/Data"));
        ASSERT_TRUE(QDir().mkpath(folders.gisDataFolder));
        state.MissionID = 7;
        state.DayID = 3;
        // WGS 72 / UTM zone 10N, the map's first system, around 123 W 37 N.
        useMap(32210, Rectangle(495000, 4110000, 515000, 4090000));
        ASSERT_TRUE(
            LoadMissionObjects(state, folders.gisDataFolder, 7, 3, view.coordinateSystem()));
        ctx.provide<RecordDialogs>(&dialogs);
        ctx.provide<ToolFolders>(&folders);
        ctx.colors = &colors;
    }

    // A rectangle of w x h metres with its south-west corner at (e, n), map coordinates.
    static PolygonPtr rect(double e, double n, double w, double h) {
        return std::make_shared<Polygon>(
            std::vector<Points>{Points{{e, n}, {e, n + h}, {e + w, n + h}, {e + w, n}}});
    }
    static LinePtr line(double e, double n, double lengthM) {
        return std::make_shared<Line>(std::vector<Points>{
            Points{{e, n}, {e + lengthM / 2, n}, {e + lengthM / 2, n + lengthM / 2}}});
    }

    int records(const QString& layer) const {
        MapLayerPtr l = OpenLayer(folders.gisDataFolder, layer);
        return l ? l->records()->recordCount() : -1;
    }
    int rows(const char* table) const {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
            .toInt();
    }

    std::unique_ptr<fenmap::test::ScratchDatabase> db;
    QTemporaryDir temp;
    ToolFolders folders;
    ScriptedDialogs dialogs;
    QueuedColors colors;
};

} // namespace fenmap::testing
