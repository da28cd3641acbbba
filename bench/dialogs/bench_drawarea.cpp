// One mission area drawn with "AddArea" end to end, as the planner does it: the tracked
// polygon given, the shading and area dialogs answered, the colour chosen, the area row
// inserted into the incident database (SQLite, and PostgreSQL when FENMAP_TEST_PG names a
// server), the record appended to the mission's polygon layer, the area appended to its
// collection and the map refreshed with the overlay drawn over it (800 x 600 pixels), with
// 1,000 areas already on the map. Target: under 100 ms on SQLite.
#include "frame/recordingsink.h"
#include "mission/store/missionlayers.h"
#include "scratchdb.h"
#include "tools/drawing.h"
#include "tools/mapviewsurface.h"
#include "tools/overlay.h"
#include "tools/toolfolders.h"

#include "mapcomponent/mapwindow/mapview.h"
#include "mapcomponent/mapwindow/tracker.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace fenmap {
namespace {

class AnsweredDialogs : public RecordDialogs {
public:
    void showDTArea(DTAreaModel& m) override { m.cancel(); }
    void showDTData(DTDataModel& m) override { m.cancel(); }
    void showTrailData(TrailDataModel& m) override { m.cancel(); }
    void showShading(ShadingModel& m) override {
        m.setShadingOn(true);
        m.ok();
    }
    void showAreaData(AreaDataModel& m) override {
        m.setText("txtAreaName", "Sector 12");
        for (int i = 1; i <= 4; ++i)
            m.setText(QStringLiteral("txtBaselineDesc%1").arg(i), "fence line");
        m.setText("txtPOAEval1", "12");
        m.ok();
    }
};

class FixedColor : public ColorChooser {
public:
    std::optional<qint32> chooseColor(qint32) override { return 0x00A0FF; }
};

PolygonPtr square(double e, double n, double size) {
    return std::make_shared<Polygon>(
        std::vector<Points>{Points{{e, n}, {e, n + size}, {e + size, n + size}, {e + size, n}}});
}

void addArea(benchmark::State& st, test::Backend backend, bool redraw) {
    if (backend == test::Backend::PostgreSql && test::testServer().isEmpty()) {
        st.SkipWithError("FENMAP_TEST_PG names no PostgreSQL server");
        return;
    }
    test::ScratchDatabase db(backend);
    QTemporaryDir temp;
    ToolFolders folders{temp.filePath("GIS/Data"), {}};
    QDir().mkpath(folders.gisDataFolder);

    ModuleState state;
    state.initialise();
    state.IncidentConnection = std::shared_ptr<IncidentDatabase>(db.open());
    state.MissionID = 12;
    state.DayID = 1;
    MapView view;
    view.setViewportSize(QSize(800, 600));
    view.setCoordinateSystem(CoordSys::fromCode(32210));
    view.setExtent(Rectangle(480000, 4140000, 560000, 4080000));
    MapViewSurface surface(view);
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    if (redraw)
        surface.renderInto(&canvas);
    QObject::connect(&view, &MapView::afterDraw, [&] { drawMissionOverlay(view, state); });
    LoadMissionObjects(state, folders.gisDataFolder, 12, 1, view.coordinateSystem());

    // 1,000 areas already drawn, on the map and in the layer.
    for (int i = 0; i < 1000; ++i) {
        auto a = std::make_shared<clsArea>();
        a->setAreaPolygon(square(482000 + (i % 40) * 1900, 4082000 + (i / 40) * 2200, 1500));
        a->setAreaname(QStringLiteral("Area %1").arg(i));
        a->Visible = true;
        state.colMissionAreas->add(a);
    }

    ScriptedTracker tracker;
    RecordingSink sink;
    AnsweredDialogs dialogs;
    FixedColor colors;
    ToolContext ctx(surface, view, tracker, sink, state);
    ctx.provide<RecordDialogs>(&dialogs);
    ctx.provide<ToolFolders>(&folders);
    ctx.colors = &colors;

    int n = 0;
    for (auto _ : st) {
        AddArea(ctx, square(500000 + (n % 20) * 2000, 4100000, 1800));
        ++n;
    }
    if (sink.count() > 0)
        st.SkipWithError(sink.texts().first().toStdString().c_str());
    st.counters["areas_on_map"] = state.colMissionAreas->count();
}

// The whole action, and the same without drawing the map (dialogs, insert, record, append):
// the difference is the redraw of the map with its 1,000 areas.
BENCHMARK_CAPTURE(addArea, SQLite, test::Backend::Sqlite, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(addArea, PostgreSQL, test::Backend::PostgreSql, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(addArea, SQLiteWithoutRedraw, test::Backend::Sqlite, false)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace fenmap

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
