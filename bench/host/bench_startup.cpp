// The host's start on the demonstration installation (the Natural Earth world layers under
// the sample mission's layers, a 10 km view in UTM zone 10N), as ./run.sh starts it:
//   BM_FirstMap   time from the process's start (its exec) to the first whole drawing of the
//                 session's map, as the host's --timing reports it; counters: the time main
//                 was entered (libraries loaded), the control made, the session put back,
//                 and the whole run of the process to its exit.
// Each run starts offscreen with fresh settings, so the installation's first-start session
// is put back. The installation is made in a temporary folder when the benchmark starts.
//
//   build/bin/bench_startup [--benchmark_repetitions=5 ...]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kBin = QStringLiteral(BIN_DIR);

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The demonstration installation in `folder`; false when it cannot be made.
bool makeInstallation(const QString& folder) {
    const QString layers = QStringLiteral(NATURAL_EARTH_DIR);
    if (!QFileInfo::exists(layers + "/countries.shp"))
        run(QStringLiteral("bash"), {QStringLiteral(NATURAL_EARTH_SCRIPT), layers});
    return run(kBin + "/fenmap-demo-install", {folder, QStringLiteral("--layers"), layers}) &&
           run(kBin + "/fenmap-demo-db", {QStringLiteral("create"), QStringLiteral("--db"),
                                          "sqlite:" + folder + "/Data/main.sqlite"});
}

void BM_FirstMap(benchmark::State& state) {
    QTemporaryDir dir;
    const QString install = dir.filePath("demo");
    if (!dir.isValid() || !makeInstallation(install)) {
        state.SkipWithError("the demonstration installation could not be made");
        return;
    }
    const QString script = dir.filePath("drawn.js");
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("host.waitDrawn(60000);\nhost.quit(0);\n");
    }
    const QRegularExpression line(
        QStringLiteral("first map painted after (\\d+) ms \\(main entered at (-?\\d+) ms, control "
                       "at (-?\\d+) ms, session restored at (-?\\d+) ms"));
    double mainMs = 0, controlMs = 0, restoredMs = 0, processMs = 0;
    int runs = 0;
    for (auto _ : state) {
        const QString settings = dir.filePath(QStringLiteral("s%1.ini").arg(runs));
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FENMAP_HOME"), install);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("FENMAP_DB"));
        host.setProcessEnvironment(env);
        QElapsedTimer wall;
        wall.start();
        host.start(kBin + "/fenmap-host", {QStringLiteral("--timing"), QStringLiteral("--settings"),
                                           settings, QStringLiteral("--script"), script});
        if (!host.waitForFinished(120000) || host.exitCode() != 0) {
            state.SkipWithError("the host failed");
            return;
        }
        processMs += static_cast<double>(wall.elapsed());
        const QRegularExpressionMatch m =
            line.match(QString::fromUtf8(host.readAllStandardError()));
        if (!m.hasMatch()) {
            state.SkipWithError("the host reported no first map");
            return;
        }
        state.SetIterationTime(m.captured(1).toDouble() / 1000.0);
        mainMs += m.captured(2).toDouble();
        controlMs += m.captured(3).toDouble();
        restoredMs += m.captured(4).toDouble();
        ++runs;
    }
    if (runs > 0) {
        state.counters["main_ms"] = mainMs / runs;
        state.counters["control_ms"] = controlMs / runs;
        state.counters["restored_ms"] = restoredMs / runs;
        state.counters["process_ms"] = processMs / runs;
    }
}
BENCHMARK(BM_FirstMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
