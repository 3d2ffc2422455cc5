// The own weather station on the aux port and the status-row weather line.
// Called by: the main loop (at the aux refresh period), the N key, the dispatcher, the WX menu.
#pragma once

#include <string>

#include "decode/decode_state.h"
#include "decode/handoffs.h"

namespace kelm {

// Reads the own weather station into the work row (G.dec.WorkLine, a copy of row 0): the weather
// text from column 37 and the time stamp in columns 12-18; other data is shown on the status row.
void ReadWeatherStation();
// ShowWeatherLine: see decode/handoffs.h.
// The own weather entered by hand (WX menu, Enter): wind, gust, temperature and rain are asked
// for; the own row gets the weather text (tag "Manual") and the position and status go out now.
void EnterOwnWeather();
// Starts the own rain history afresh (WX alarm menu, ZeroRn).
void RestartRainHistory();

}  // namespace kelm
