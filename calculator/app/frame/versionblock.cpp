// Places the version block into the program's "kestrin_version" section.
// `used` keeps the compiler from dropping the unreferenced array and
// `retain` keeps the linker from dropping the section under --gc-sections.
#include "app/frame/versionblock.h"

namespace {

[[gnu::section("kestrin_version"), gnu::used, gnu::retain,
  gnu::aligned(4)]] const std::array<std::uint8_t, kestrin::versionblock::blockSize>
    programVersionBlock = kestrin::versionblock::bytes();

} // namespace
