// The WX menu (see wx_menu.h): the weather alarms, the map's label formats, the weather display
// switches, the METAR import, the weather log and metric switches, and the weather query.
#include "weather/wx_menu.h"

#include "core/display_mode.h"
#include "core/state.h"
#include "serial/tnc_control.h"
#include "ui/prompts.h"
#include "weather/metar.h"
#include "weather/weather_alarms.h"
#include "weather/wx_station.h"

namespace kelm {

namespace {

// The WX DISPLAYS submenu.
WxMenuAfter DisplaysMenu() {
  std::string key;
  AskKey(key, "WX DISPLAYS:  JustWXalways, No-countys, Show-countys, Windflow");
  if (key == "J") {
    G.set.JustWxAlways = !G.set.JustWxAlways;
    return WxMenuAfter::RedrawMap;
  }
  if (key == "N") {
    G.set.NoCountys = !G.set.NoCountys;
    return WxMenuAfter::RedrawMap;
  }
  if (key == "S" || key == "W") ShowMessage("That display is not available in this version");
  return WxMenuAfter::Nothing;
}

}  // namespace

WxMenuAfter WxMenu(int& /*labelCount*/) {
  std::string key;
  AskKey(key, "WX:  Alarms>, Calls>, Displays>, Enter, GetMETAR, Log, Metric, Query");
  const char k = AnswerLetter(key);
  switch (k) {
    case 'A':
      WeatherAlarmMenu();
      return WxMenuAfter::Nothing;
    case 'C':
      return WxMenuAfter::LabelFormats;
    case 'D':
      return DisplaysMenu();
    case 'E':
      if (G.set.LockOn) return WxMenuAfter::Nothing;
      EnterOwnWeather();
      return DisplayModeIs(" MP") ? WxMenuAfter::RedrawMap : WxMenuAfter::Nothing;
    case 'G':
      ImportMetar();  // the updated stations are drawn with the map
      return DisplayModeIs(" MP") ? WxMenuAfter::RedrawMap : WxMenuAfter::Nothing;
    case 'L':
      G.set.WxLogOn = !G.set.WxLogOn;
      return WxMenuAfter::Nothing;
    case 'M':
      G.set.MetricOn = !G.set.MetricOn;
      return WxMenuAfter::RedrawMap;
    case 'Q':
      TransmitPacket(1, "?WX?");
      return WxMenuAfter::Nothing;
    default:
      return WxMenuAfter::Nothing;
  }
}

}  // namespace kelm
