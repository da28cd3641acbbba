// Fuzz target of kestrin-cli's input: the first byte picks the mode (field with the designed or
// the latest models, inverse, shift), the rest is standard input. Read as lines the way the
// program reads them, it gives exactly one output line per input line and an exit status of 0
// or 1; the first line alone gives one line of text without a line end, "error: ..." when
// refused.
#include "app/cli/cli_core.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrin::cli;
    if (size == 0)
        return 0;
    Options options;
    switch (data[0] % 4) {
    case 1:
        options.models = kestrin::ModelSet::Latest;
        options.datum = 22;
        break;
    case 2:
        options.mode = Mode::Inverse;
        break;
    case 3:
        options.mode = Mode::Shift;
        options.shiftFrom = 13;
        options.shiftTo = 22;
        break;
    default:
        break;
    }
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    // The lines as std::getline cuts them: a final line without its end counts too.
    std::size_t lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n'));
    if (!input.empty() && input.back() != '\n')
        ++lines;
    std::istringstream in(input);
    std::ostringstream out;
    const int status = runBatch(in, out, options);
    const std::string text = out.str();
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) != lines)
        std::abort();
    if (status != 0 && status != 1)
        std::abort();
    const LineResult result =
        processLine(std::string_view(input).substr(0, input.find('\n')), options);
    if (result.text.find('\n') != std::string::npos)
        std::abort();
    if (!result.ok && result.text.rfind("error: ", 0) != 0)
        std::abort();
    return 0;
}
