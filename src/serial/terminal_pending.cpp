// Terminal mode before it is built: returns at once.
#include "serial/terminal.h"

namespace kelm {

void TncTerminal(std::string_view, std::string_view) {}

}  // namespace kelm
