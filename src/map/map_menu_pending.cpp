// The map menu's displays before the map menu is built: nothing is shown.
#include "map/map_menu.h"

namespace kelm {

void MapBrdrs(float, float, float, std::string_view, bool) {}
void ShowBordersMessage() {}
void ShowFirstRunHints() {}
void RunRequestedPlot() {}

}  // namespace kelm
