// bench_nmea: the GPS subsystem's speed targets.
//   ToGpx/fenmap-gps and ToGpx/gpsbabel convert the same 1,000,000-sentence log (250,000
//   cycles of RMC, GGA, GSA and GSV from a moving receiver) into GPX, each as its own
//   process, in the same run; the target is fenmap-gps at least 5 times faster. Both write
//   the output file ("output_bytes" beside the times).
//   The peer, GPSBabel (`gpsbabel -i nmea -f LOG -o gpx -F OUT`), does the same work: it
//   reads every sentence, checks the checksums, merges RMC and GGA sentences into points and
//   writes per point the position, time, altitude, geoid height, fix type,
//   satellites and HDOP, as fenmap-gps does. It does not: date GGA fixes from later
//   sentences, leave out GGA qualities 6 to 8, or read UTF-16 without a byte order mark
//   (none of which this log asks for). It writes more per point: course and speed (GPX 1.0
//   elements that GPX 1.1 lacks), one element a line with indentation, and a bounds
//   element, hence its larger output.
//   Playback plays a 100,000-fix log as fast as possible into a map in UTM, drawing every
//   new fix as the form does (batches of 256 lines); the target is 10,000 fixes a second.
#include "gps/nmeaplayback.h"
#include "gps/trackdrawer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string checksummed(const std::string& body) {
    unsigned char x = 0;
    for (char c : body) {
        x ^= static_cast<unsigned char>(c);
    }
    char sum[8];
    std::snprintf(sum, sizeof sum, "*%02X", x);
    return "$" + body + sum + "\r\n";
}

std::string nmeaAngle(double degrees, int degreeDigits) {
    const double a = std::abs(degrees);
    const int d = static_cast<int>(a);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%07.4f", degreeDigits, d, (a - d) * 60);
    return text;
}

// A receiver walking north-east from 37.7 N 122.4 W, one fix a second from 2024-06-01.
// `cycles` fixes; with `extras` each fix also has a GGA, a GSA and a GSV sentence.
fs::path makeLog(const std::string& name, int cycles, bool extras) {
    const fs::path path = fs::temp_directory_path() / name;
    if (fs::exists(path)) {
        return path;
    }
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < cycles; ++i) {
        const double lat = 37.7 + i * 1e-5;
        const double lon = -122.4 + i * 1e-5;
        const int s = i % 86400;
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", s / 3600, s / 60 % 60, s % 60);
        const int day = 1 + i / 86400;
        char date[8];
        std::snprintf(date, sizeof date, "%02d0624", day);
        const std::string la = nmeaAngle(lat, 2);
        const std::string lo = nmeaAngle(lon, 3);
        out << checksummed("GPRMC," + std::string(time) + ",A," + la + ",N," + lo + ",W,2.5,45.0," +
                           date + ",13.5,E,A");
        if (extras) {
            out << checksummed("GPGGA," + std::string(time) + "," + la + ",N," + lo +
                               ",W,1,08,0.9,45.3,M,-32.1,M,,");
            out << checksummed("GPGSA,A,3,04,05,09,12,17,24,25,29,,,,,1.6,0.9,1.3");
            out << checksummed("GPGSV,2,1,08,04,40,083,46,05,12,310,38,09,64,288,44,12,22,"
                               "146,41");
        }
    }
    return path;
}

const fs::path& conversionLog() {
    static const fs::path path = makeLog("bench_nmea_1M.log", 250000, true);
    return path;
}

void runProcess(benchmark::State& state, const std::string& command, const fs::path& out) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["sentences_per_s"] =
        benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
    std::error_code error;
    state.counters["output_bytes"] = static_cast<double>(fs::file_size(out, error));
    fs::remove(out);
}

void ToGpxFenmap(benchmark::State& state) {
    const fs::path out = fs::temp_directory_path() / "bench_nmea_out.gpx";
    runProcess(state,
               std::string(FENMAP_GPS_EXE) + " to-gpx " + conversionLog().string() + " " +
                   out.string(),
               out);
}

void ToGpxGpsbabel(benchmark::State& state) {
    const fs::path out = fs::temp_directory_path() / "bench_nmea_out.gpx";
    runProcess(state,
               "gpsbabel -i nmea -f " + conversionLog().string() + " -o gpx -F " + out.string(),
               out);
}

void Playback(benchmark::State& state) {
    const fs::path log = makeLog("bench_nmea_100k_fixes.log", 100000, false);
    fenmap::MapView view;
    view.setViewportSize(QSize(1000, 700));
    view.setCoordinateSystem(fenmap::CoordSys::projected(32610));
    view.setExtent(fenmap::Rectangle(545000, 4170000, 560000, 4180000));
    std::size_t fixes = 0;
    for (auto _ : state) {
        std::vector<fenmap::GpsTrackPoint> track;
        fenmap::NmeaPlayback playback(nullptr, track);
        fenmap::TrackDrawer drawer(track);
        drawer.reset(QSize(1000, 700));
        playback.onFixes = [&](std::size_t first) { drawer.drawFrom(first, view); };
        playback.load(QString::fromStdString(log.string()));
        playback.play(0);
        while (playback.advance(0, 256) >= 0) {
        }
        fixes = track.size();
        if (drawer.drawnCount() != fixes) {
            state.SkipWithError("not every fix was drawn");
        }
    }
    state.counters["fixes"] = static_cast<double>(fixes);
    state.counters["fixes_per_s"] = benchmark::Counter(
        static_cast<double>(fixes), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(ToGpxFenmap)
    ->Name("ToGpx/fenmap-gps")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(ToGpxGpsbabel)
    ->Name("ToGpx/gpsbabel")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(Playback)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
