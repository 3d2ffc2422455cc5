// The WX menu. Called by: the key dispatcher.
#pragma once

namespace kelm {

// The WX menu; may change `labelCount` (the weather-alert county labels of the map slot last
// drawn). True when the map is to be redrawn.
bool WxMenu(int& labelCount);

}  // namespace kelm
