// One full recomputation of the calculator window after a typed latitude: from the field's
// change to the last label written (zone check, forward projection, grid fields, field model,
// declination, convergence, compass and marker), on the offscreen platform; beside it the same
// change run on the model alone (zone check, projection, field model, the results the window
// shows and the MGRS reference), which is what the window adds its widget writes to.
#include "app/calculatormodel.h"
#include "app/mainform.h"

#include <QApplication>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

class NoMessages : public kestrin::MessageSink {
public:
    void message(const QString&, const QString&) override {}
};

void BM_TypedLatitude(benchmark::State& state) {
    kestrin::TMainForm form;
    NoMessages sink;
    form.setMessageSink(&sink);
    form.StartPositionSource = [](kestrin::TMainForm& f) {
        f.Longitude = -90 * 0.017453292519943295;
        f.Latitude = 45 * 0.017453292519943295;
        f.DecimalDate = 2003.5f;
    };
    form.show();
    form.FormActivate();
    // Alternating texts, so that every keystroke is a real change of the field.
    const QString texts[] = {"44", "45"};
    int i = 0;
    for (auto _ : state) {
        form.LatEdit->setText(texts[i]); // a user edit: one change, one recomputation
        i ^= 1;
    }
    if (form.Magnet->model_name != "WMM2000" || form.DecValue->text().isEmpty())
        state.SkipWithError("the window did not compute");
}
BENCHMARK(BM_TypedLatitude)->Unit(benchmark::kMicrosecond);

void BM_ModelLatitude(benchmark::State& state) {
    constexpr double degree = 0.017453292519943295;
    kestrin::CalculatorModel model(-90 * degree, 45 * degree, 0.0, 2003.5f, 13);
    const double latitudes[] = {44 * degree, 45 * degree};
    int i = 0;
    for (auto _ : state) {
        bool zoneChanged = false;
        model.SetLatitude(latitudes[i], zoneChanged);
        benchmark::DoNotOptimize(model.GridMagneticAngle());
        benchmark::DoNotOptimize(model.MgrsReference());
        i ^= 1;
    }
    if (model.Magnet->model_name != "WMM2000" || std::isnan(model.Declination()))
        state.SkipWithError("the model did not compute");
}
BENCHMARK(BM_ModelLatitude)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
