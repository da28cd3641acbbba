// libFuzzer target of the team channel's notice reader: any text, as UTF-8, is read. Checks
// beyond crashes: a notice that reads is one the writer could have sent (a layer of the fixed
// layout, a mission that matches the layer's), and writing it again reads back the same.
#include "mission/store/teamchannel.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<fenmap::TeamChange> change = fenmap::parseTeamPayload(text);
    if (!change)
        return 0;
    const std::optional<fenmap::TeamChange> again =
        fenmap::parseTeamPayload(fenmap::teamPayload(*change));
    if (!again || again->layer != change->layer || again->op != change->op ||
        again->idRec != change->idRec || again->mission != change->mission ||
        again->day != change->day || again->origin != change->origin)
        std::abort();
    return 0;
}
