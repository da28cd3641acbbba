// kestrin-cli: the calculator's field model for lists of positions (see --help).

#include "cli_core.h"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = kestrin::cli::parseArguments(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "kestrin-cli: " << parsed.error << "\nTry 'kestrin-cli --help'.\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << kestrin::cli::helpText();
        return 0;
    }
    std::ios::sync_with_stdio(false);
    return kestrin::cli::runBatch(std::cin, std::cout, parsed.options);
}
