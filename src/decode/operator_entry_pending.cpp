// Hand-entered reports before they are built: nothing is entered.
#include "decode/operator_entry.h"

namespace kelm {

bool EnterObject() {
  return false;
}

}  // namespace kelm
