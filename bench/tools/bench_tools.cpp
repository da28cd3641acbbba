// Speed of the selection tool's search over 10,000 mission objects (target under 5 ms) and of
// one grid of 500 candidate lines clipped by GEOS to a concave area of 1,000 vertices (target
// under 50 ms), with the worst case beside it: every candidate crossing 249 teeth of a comb.
#include "tools/grid.h"
#include "tools/selection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace fenmap;

namespace {

// 10,000 objects spread over 100 km: 1,000 each of mission areas, drawn polygons, default
// areas (hexagons), 1,000 each of default routes, mission routes, drawn lines (five-point
// lines), 3,000 points of interest and 1,000 distance rings.
ModuleState& crowdedState() {
    static ModuleState state = [] {
        ModuleState s;
        s.createCollections();
        s.CurrentSelection = std::make_shared<TempSelect>();
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> at(0, 100000);
        auto hexagon = [&] {
            const double cx = at(rng), cy = at(rng);
            Points ring;
            for (int k = 0; k < 6; ++k)
                ring.add(cx + 300 * std::cos(k * std::numbers::pi / 3),
                         cy + 300 * std::sin(k * std::numbers::pi / 3));
            auto p = std::make_shared<Polygon>();
            p->addPart(std::move(ring));
            auto a = std::make_shared<clsArea>();
            a->setAreaPolygon(p);
            a->Visible = true;
            return a;
        };
        auto route = [&] {
            Points part;
            double x = at(rng), y = at(rng);
            for (int k = 0; k < 5; ++k)
                part.add(x += 200, y += (k % 2 ? 150 : -150));
            auto l = std::make_shared<Line>();
            l->addPart(std::move(part));
            auto t = std::make_shared<clsTrail>();
            t->setAreaLine(l);
            t->Visible = true;
            return t;
        };
        for (int i = 0; i < 1000; ++i) {
            s.colMissionAreas->add(hexagon());
            s.colDrawnPolygons->add(hexagon());
            s.colDefaultAreas->add(hexagon());
            s.colDefaultRoutes->add(route());
            s.colMissionRoutes->add(route());
            s.colDrawnLines->add(route());
            auto ring = std::make_shared<clsConRing>();
            ring->setConRing(
                std::make_shared<Ellipse>(Ellipse::circle(Point(at(rng), at(rng)), 500)));
            s.colDistanceRings->add(ring);
        }
        for (int i = 0; i < 3000; ++i) {
            auto p = std::make_shared<clsPntInt>();
            p->MapPnt = std::make_shared<Point>(at(rng), at(rng));
            s.colPointsOfInterest->add(p);
        }
        return s;
    }();
    return state;
}

void BM_SelectItem10000(benchmark::State& bench) {
    ModuleState& state = crowdedState();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0, 100000);
    for (auto _ : bench) {
        SelectItem(state, Point(at(rng), at(rng)));
        benchmark::DoNotOptimize(state.CurrentSelection);
    }
}
BENCHMARK(BM_SelectItem10000)->Unit(benchmark::kMillisecond);

// A tall concave strip of 1,000 vertices with a sawtooth edge on both sides (teeth 600 and 300
// deep on a strip 1,000 wide): W = 1,000, the spacing
// W / 7, and 500 spacings tall, so horizontal candidates are made 500 times and each meets
// the area.
PolygonPtr sawtoothStrip() {
    const double width = 1000;
    const double height = 500.0 * width / 7 + 1;
    const int teeth = 250; // 2 vertices per tooth and side
    const double step = height / teeth;
    Points ring;
    for (int k = 0; k < teeth; ++k) { // right side, upwards
        ring.add(width, k * step);
        ring.add(width - 600, (k + 0.5) * step);
    }
    for (int k = teeth; k > 0; --k) { // left side, downwards
        ring.add(0, k * step);
        ring.add(300, (k - 0.5) * step);
    }
    auto p = std::make_shared<Polygon>();
    p->addPart(std::move(ring));
    return p;
}

// The worst case: a comb of 1,000 vertices, 249 teeth 100 wide with gaps of 100, 500
// spacings (W / 7 = 7,114) tall, so each of the 500 horizontal candidates crosses every
// tooth: 124,500 pieces.
PolygonPtr comb() {
    Points ring;
    const int teeth = 249;
    const double toothWidth = 100;
    const double height = 500.0 * (2 * teeth * toothWidth) / 7 + 1;
    for (int k = 0; k < teeth; ++k) {
        const double x = k * 2 * toothWidth;
        ring.add(x, 0);
        ring.add(x, height);
        ring.add(x + toothWidth, height);
        ring.add(x + toothWidth, 100);
    }
    ring.add(2 * teeth * toothWidth, 100);
    ring.add(2 * teeth * toothWidth, 0);
    ring.add(2 * teeth * toothWidth - 1, -100);
    ring.add(1, -100);
    auto p = std::make_shared<Polygon>();
    p->addPart(std::move(ring));
    return p;
}

void runGrid(benchmark::State& bench, const PolygonPtr& area) {
    GridResult r;
    int parts = 0;
    for (auto _ : bench) {
        clsArea a;
        a.setAreaPolygon(area);
        double angle = 0; // horizontal lines
        r = addGrid(a, angle);
        parts = 0;
        for (int i = 1; i <= a.GetGridCount(); ++i)
            parts += a.GetGridLine(static_cast<qint16>(i))->partCount();
    }
    bench.counters["vertices"] = static_cast<double>(area->part(0).count());
    bench.counters["candidates"] = r.candidates;
    bench.counters["stored"] = r.stored;
    bench.counters["pieces"] = parts;
}

void BM_Grid500Candidates(benchmark::State& bench) {
    runGrid(bench, sawtoothStrip());
}
BENCHMARK(BM_Grid500Candidates)->Unit(benchmark::kMillisecond);

void BM_Grid500CandidatesEveryToothCrossed(benchmark::State& bench) {
    runGrid(bench, comb());
}
BENCHMARK(BM_Grid500CandidatesEveryToothCrossed)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
