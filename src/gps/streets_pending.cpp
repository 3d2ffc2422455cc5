// The street export before it is built: does nothing yet.
#include "gps/streets.h"

namespace kelm {

void WriteStreetFiles() {}
void StreetsMenu() {}

}  // namespace kelm
