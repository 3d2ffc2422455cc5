// The ports' hand-offs: every routine above serial/ that the ports, the TNC layer and the feed set
// off. They are declared here, so serial/ needs no header of a higher folder, and each is defined by
// the unit that owns the behaviour (the owner's header includes this one or names it, so its other
// callers see the same declaration). The receive path's hand-offs (decode/handoffs.h) include these.
#pragma once

#include <string>
#include <string_view>

#include "core/types.h"

namespace kelm {

// ---- A line heard (station/receive_step.cpp)

// Where a received line came from: the TNC (the radio) or the network feed. Lines from the network
// never count as heard on the radio: not as heard direct, not as the own packet digipeated, not as
// channel load, and they never act on the TNC or the aux port.
enum class HeardFrom { Radio, Network };
// A whole line the TNC port or the feed delivered, as it came: the loop's receive step cleans it,
// keeps it in the view ring and hands it to the receive path (which may edit the text).
void HeardLine(std::string& line, HeardFrom from);

// ---- Screen fields and the operator question (ui/prompts.cpp)

// Row 1, columns 61-80 (20 characters); nothing while dozing.
void ShowStatus(std::string_view text);
// Row R-1 (80 characters); nothing while dozing.
void ShowWarning(std::string_view text);
// Row R (80 characters); always drawn.
void ShowPromptLine(std::string_view text);
// The operator question on row R-2. An empty answer leaves `number` as it was (the caller's default).
// When `answer` is "X" on entry, only shows the prompt and returns. Returns false when the operator
// cancelled the question with Esc: `answer` is then "", `number` and `prompt` are as they were,
// and the caller drops whatever the question was part of.
bool AskLine(std::string& answer, float& number, std::string& prompt);
bool AskLine(std::string& answer, float& number, std::string_view prompt);
// Waits `seconds` without sending anything (the loop's ports keep buffering).
void WaitSeconds(double seconds);
// Leaves doze mode and clears the whole screen.
void ClearScreen();
// The menu line of the page shown, on the prompt line (`withHint`: the help hint too).
void ShowMenuLine(bool withHint);
// The setup and operating status lines (rows R-1 and R).
void DrawSetupStatus();
void DrawOperStatus();

// ---- The own station (decode/own_station.cpp)

// The own station line (station table entry 0): the call the TNC takes as MYCALL, the position its
// beacon text carries.
StationRow& OwnStationLine();
// The own position, decimal degrees (north and west positive).
float& OwnLat();
float& OwnLon();

// ---- Transmit side (transmit/paths.cpp)

// The warnings the operator gets for the digipeater path `path` before a frame goes out on it.
void PathWarnings(const std::string& path);

// ---- GPS (gps/nmea.cpp)

// The single-port switch went over to the GPS: a fresh read of the GPS begins (no position, course
// or complete fix taken yet).
void GpsReadStarts();

}  // namespace kelm
