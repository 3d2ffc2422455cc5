// Routines the transmit side calls that belong to other subsystems and are not built yet: the
// street-atlas settings. Each is a weak definition that does nothing, so the real one replaces it
// as soon as it is linked in.
#include <string>
#include <string_view>

#include "transmit/own_packets.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_menus.h"

namespace kelm {

__attribute__((weak)) void StreetsMenu() {}

}  // namespace kelm
