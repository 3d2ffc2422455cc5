// Aux-port output before it is built: nothing is written.
#include "serial/aux_output.h"

namespace kelm {

void AuxWrite(std::string_view) {}

}  // namespace kelm
