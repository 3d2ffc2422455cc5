// State of the main loop itself: its clock reading and tick, the channel-load sample, the last
// command key's time, the mouse, and the character table. Reached as G.loop; reset with the rest of
// the station. Only the station's own units (start-up, loop, keys, menus) use it.
#pragma once

#include <array>
#include <string>

#include "core/settings.h"

#include "station/page_again.h"

namespace kelm {

struct LoopState {
  float NowSeconds = 0;        // the clock as the main-loop pass read it at its start (Now())
  float NextHousekeeping = 0;  // reference time of the housekeeping tick
  float LoadSampleTime = 0;    // last channel-load sample, seconds since midnight
  float LastKeyTime = 0;       // time of the last command key
  std::string HeldMouseKey;    // a click read in a pass a queued key took, acted on in the next
  std::string PortNotice;      // the port's notice last put on the question line, until it is over
  bool MouseAvailable = false;  // the mouse answered at start-up
  int TerminalRowsSeen = 0, TerminalColsSeen = 0;  // the terminal's size the screen was last fitted to
  ShownPage StationPageReturn;  // the page the station page was opened from (Esc goes back to it)
  std::array<std::string, CharTableLines> CharTable;  // lines of SYSTEM\CHARS.SYS
};

}  // namespace kelm
