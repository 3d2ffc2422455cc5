// Held rows (see held_rows.h).
#include "decode/held_rows.h"

#include <algorithm>
#include <vector>

namespace kelm {

namespace {

// Each live HeldRow enters its address here on construction and withdraws it on destruction, so
// RowRemoved can correct them all.
std::vector<HeldRow*>& Holders() {
  static std::vector<HeldRow*> held;
  return held;
}

}  // namespace

HeldRow::HeldRow(RowTable table, int index) : table_(table), index_(index) { Holders().push_back(this); }

HeldRow::~HeldRow() {
  auto& h = Holders();
  h.erase(std::remove(h.begin(), h.end(), this), h.end());
}

void RowRemoved(RowTable table, int index) {
  for (HeldRow* held : Holders()) {
    if (held->table_ != table || held->index_ < 0) continue;
    // With row 5 held, removing row 3 makes it 4, removing 5 makes it -1.
    if (held->index_ == index)
      held->index_ = -1;
    else if (held->index_ > index)
      held->index_ -= 1;
  }
}

}  // namespace kelm
