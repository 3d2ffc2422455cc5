// The display filter before the list pages are built: no key matches, nothing is shown or hooked.
#include "pages/display_filter.h"

namespace kelm {

bool MatchDisplayFilter(int, std::string_view, std::string_view) {
  return false;
}
void ShowFilterBanner(std::string_view) {}
void HookNearestStation() {}

}  // namespace kelm
