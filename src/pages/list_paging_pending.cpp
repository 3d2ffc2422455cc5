// List paging before the list pages are built: nothing to page yet.
#include "pages/list_paging.h"

namespace kelm {

void PageList(int) {}
void SelectListLine() {}
void SetListCursorY(float) {}

}  // namespace kelm
