// Fuzz target of one kestrin-cli input line in every mode (field with both model sets, inverse,
// shift): any bytes give one line of output without a line end, "error: ..." when refused.
#include "cli_core.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrin::cli;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    Options field;
    Options latest;
    latest.models = kestrin::ModelSet::Latest;
    latest.datum = 22;
    Options inverse;
    inverse.mode = Mode::Inverse;
    Options shift;
    shift.mode = Mode::Shift;
    shift.shiftFrom = 13;
    shift.shiftTo = 22;
    for (const Options* options : {&field, &latest, &inverse, &shift}) {
        const LineResult result = processLine(line, *options);
        if (result.text.find('\n') != std::string::npos)
            std::abort();
        if (!result.ok && result.text.rfind("error: ", 0) != 0)
            std::abort();
    }
    return 0;
}
