// Objects before they are built: every packet stays its sender's.
#include "decode/objects.h"

namespace kelm {

void ReceiveObject(std::string&, int, int&, std::string&, bool& taken, bool) {
  taken = false;
}

}  // namespace kelm
