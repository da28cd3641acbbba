// Every tool family's registration, in one list. A new family adds its header and one line.
#include "tooldispatch.h"

#include "annotate.h"
#include "drawing.h"
#include "grid.h"
#include "measuretools.h"
#include "navigationtools.h"
#include "rings.h"
#include "selection.h"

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
