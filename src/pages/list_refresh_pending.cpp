// List-page refreshes before the pages are built: nothing to redraw.
#include "pages/list_refresh.h"

namespace kelm {

void PrintPositionsLine(int) {}
void RefreshStatusPage() {}

}  // namespace kelm
