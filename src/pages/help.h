// The help menu and the text file viewer. Called by: the key dispatcher (?, F1, U).
#pragma once

#include <string_view>

namespace kelm {

void HelpMenu();
// Shows a text file page by page; `where` 0 the SYSTEM directory, 99 as typed, else README.
void ViewTextFile(std::string_view name, int where);

}  // namespace kelm
