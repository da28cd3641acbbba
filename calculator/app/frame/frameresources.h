// Pictures bundled with the calculator's program frame (Qt resources under
// :/kestrin/, next to the help pages under :/kestrin/help/).
#pragma once

#include <QIcon>

namespace kestrin {

// The program icon, drawn from the bundled SVG at the usual icon sizes.
QIcon programIcon();

} // namespace kestrin
