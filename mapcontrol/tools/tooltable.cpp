// Every tool family's registration, in one list. A new family adds its header and one line.
#include "tools/tooldispatch.h"

#include "tools/annotate.h"
#include "tools/drawing.h"
#include "tools/grid.h"
#include "tools/measuretools.h"
#include "tools/navigationtools.h"
#include "tools/rings.h"
#include "tools/selection.h"

namespace fenmap {

void registerTools(ToolRegistry& registry) {
    registerNavigationTools(registry);
    registerMeasureTools(registry);
    registerDrawingTools(registry);
    registerRingTools(registry);
    registerGridTools(registry);
    registerSelectionTools(registry);
    registerAnnotateTools(registry);
}

} // namespace fenmap
