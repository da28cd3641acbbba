// kestrin-cli: the calculator's field model and UTM grid for lists of positions (see --help).

#include "app/cli/cli_core.h"
#include "app/cli/geodesy_columns.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // Skips the program name; the views point into argv, which stays valid for the whole run.
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = kestrin::cli::parseArguments(arguments);
    // A parse error ends the run with status 2 before any other option is looked at, so a bad
    // option together with --help still fails.
    if (!parsed.error.empty()) {
        std::cerr << "kestrin-cli: " << parsed.error << "\nTry 'kestrin-cli --help'.\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << kestrin::cli::helpText();
        return 0;
    }
    if (parsed.options.listDatums) {
        std::cout << kestrin::cli::datumListText();
        return 0;
    }
    // Report mode prints one text and exits; a bad report argument also ends with status 2.
    if (parsed.options.mode == kestrin::cli::Mode::Report) {
        const std::vector<std::string_view> values(parsed.options.reportArguments.begin(),
                                                   parsed.options.reportArguments.end());
        std::string error;
        const auto text = kestrin::cli::reportFor(values, parsed.options.datum, error);
        if (!text) {
            std::cerr << "kestrin-cli: " << error << "\n";
            return 2;
        }
        std::cout << *text;
        return 0;
    }
    // Stdio syncing is turned off only here, after every early exit, so the batch can stream
    // through cin and cout; the batch's own status becomes the exit status.
    std::ios::sync_with_stdio(false);
    return kestrin::cli::runBatch(std::cin, std::cout, parsed.options);
}
