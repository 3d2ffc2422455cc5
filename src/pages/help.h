// The help menu and the text file viewer. Called by: the key dispatcher (?, F1, U).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelm {

// The help menu; its About item shows `about` (the version, the call, the station's files) under
// the title. True when an item covered the page it was opened from (a text, the title screen, the
// symbol chart), which the caller then shows again.
bool HelpMenu(const std::vector<std::string>& about = {});
// Shows a text file page by page; `where` 0 the SYSTEM directory, 99 as typed, else README.
void ViewTextFile(std::string_view name, int where);

}  // namespace kelm
