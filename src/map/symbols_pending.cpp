// Station symbols before they are built: nothing is plotted.
#include "map/symbols.h"

namespace kelm {

void DrwUnit(bool, int, std::string_view, bool& plotted) {
  plotted = false;
}

}  // namespace kelm
