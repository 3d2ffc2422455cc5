// The WX menu before it is built: nothing changes.
#include "weather/wx_menu.h"

namespace kelm {

bool WxMenu(int&) {
  return false;
}

}  // namespace kelm
