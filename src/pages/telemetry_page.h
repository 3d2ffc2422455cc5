// The telemetry page ("TLM", Alt-T): the "T#" lines filed in the chronological list (and the
// "T#MIC" lines of Mic-E telemetry), decoded when the page is drawn with the channel names,
// units, equations and bit senses that each station's definitions give ("PARM", "UNIT", "EQNS",
// "BITS" messages), grouped by station. DrawTelemetryPage itself is declared in
// decode/handoffs.h, where the dispatcher reaches it to redraw the page when a new telemetry line
// is filed while the page is shown.
// Called by: the key dispatcher, the dispatcher.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// The definitions one station's telemetry is shown with: the defaults, and over them what the
// station defined (heard, in the traffic ring, and in the own outgoing lines addressed to it).
struct TelemetryColumns {
  std::string names;      // 13 names, comma-separated (5 analog channels, then 8 bits)
  std::string units;      // 13 units, comma-separated
  std::string equations;  // 15 numbers, comma-separated: a,b,c for each analog channel
  std::string bits;       // 8 sense digits, ",", the title
};
TelemetryColumns TelemetryColumnsFor(std::string_view call);

// The newest telemetry record heard from `call9`, read with its definitions: the sequence, each
// analog channel's name, value (through its equation) and unit, and the names of the bits set as
// their senses say; "" when none was heard.
std::string TelemetryReadout(std::string_view call9);

// The text of `list` from `position` (1-based) up to the next ",", or to the end when there is
// none (stopping before a "{" within the last 6 characters); `position` moves past the ",". An
// exhausted list gives "".
std::string TelemetryField(std::string_view list, int& position);

}  // namespace kelm
