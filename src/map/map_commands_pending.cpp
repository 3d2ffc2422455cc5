// The map commands before they are built: nothing to do, nothing picked.
#include "map/map_commands.h"

namespace kelm {

int MapMenu(std::string& keyOut) {
  keyOut.clear();
  return 5;
}
void MapPositionDialog() {}

}  // namespace kelm
