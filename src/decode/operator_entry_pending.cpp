// Hand-entered reports before they are built: nothing is entered.
#include "decode/operator_entry.h"

namespace kelm {

bool EnterObject() {
  return false;
}
void EnterPhg(int, StationRow&) {}
void EnterDfReport(StationRow&) {}
void AddFadePoint(std::string_view, std::string& row) {
  row.clear();
}

}  // namespace kelm
