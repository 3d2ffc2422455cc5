// List pages before they are built.
#include "pages/lists.h"

namespace kelm {

void ShowPositionList() {}
void OrderLists() {}
void ShowStationInfo(int) {}

}  // namespace kelm
