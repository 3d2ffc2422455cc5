// The help pages before they are built: nothing is shown.
#include "pages/help.h"

namespace kelm {

void HelpMenu() {}
void ViewTextFile(std::string_view, int) {}

}  // namespace kelm
