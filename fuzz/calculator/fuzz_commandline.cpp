// Fuzz target of the calculator's command-line scanner: any bytes, read as UTF-8 and as Latin-1
// (the scan never fails; it must not crash, and its start text is always a tail of the line).
#include "app/frame/commandline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const qsizetype length = static_cast<qsizetype>(size);
    for (const QString& line :
         {QString::fromUtf8(bytes, length), QString::fromLatin1(bytes, length)}) {
        const kestrin::CommandLineScan scan = kestrin::scanCommandLine(line);
        if (scan.startText && scan.startText->size() > line.size())
            std::abort();
        if (scan.unregister && scan.startText)
            std::abort();
    }
    return 0;
}
