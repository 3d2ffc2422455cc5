// The WX menu. Called by: the key dispatcher.
#pragma once

namespace kelm {

// What the key dispatcher does after the WX menu: the map side is not called from here.
enum class WxMenuAfter {
  Nothing,
  RedrawMap,     // a weather display switch or the metric units changed, or METAR weather arrived
  LabelFormats,  // the operator chose Calls: the call-sign label formats menu, then the redraw
};

// The WX menu; may change `labelCount` (the weather-alert county labels of the map slot last
// drawn).
WxMenuAfter WxMenu(int& labelCount);

}  // namespace kelm
