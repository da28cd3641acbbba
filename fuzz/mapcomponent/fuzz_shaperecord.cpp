// libFuzzer target of a shapefile's records and .qix index, as a layer from elsewhere brings
// them: any bytes are read. The first byte chooses: even, a record's content in a file of one
// of the point, multipoint, line (and polygon) types; odd, a .qix searched with a box from the
// next four bytes. Checks beyond crashes: a record read has as many x, y and z as its parts
// end at, its parts ascending; the ids found are ascending and each once.
#include "mapcomponent/mapwindow/shaperecords.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fenmap::detail;
    if (size < 5) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        static constexpr int kTypes[] = {1, 3, 5, 8, 11, 13, 18, 21, 23, 28};
        const int type = kTypes[data[1] % std::size(kTypes)];
        ShapeGeometry g;
        if (parseShapeRecord(data + 2, size - 2, type, g)) {
            const std::size_t n = g.x.size();
            if (g.y.size() != n || g.z.size() != n ||
                (!g.partEnd.empty() && g.partEnd.back() != n) ||
                !std::is_sorted(g.partEnd.begin(), g.partEnd.end()) || (g.null && n != 0))
                std::abort();
        }
        return 0;
    }
    MemoryBytes qix(data + 5, size - 5);
    std::vector<std::int32_t> ids;
    const double x = data[1] * 16.0, y = data[2] * 16.0;
    if (searchQix(qix, x, y, x + data[3] * 16.0, y + data[4] * 16.0, ids) &&
        std::adjacent_find(ids.begin(), ids.end(),
                           [](std::int32_t a, std::int32_t b) { return a >= b; }) != ids.end())
        std::abort();
    return 0;
}
