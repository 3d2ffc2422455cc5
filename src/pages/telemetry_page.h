// The telemetry page ("TLM", Alt-T): the "T#" lines filed in the chronological list (and the
// "T#MIC" lines of Mic-E telemetry), decoded when the page is drawn with the channel names,
// units, equations and bit senses that stations send as messages ("PARM", "UNIT", "EQNS",
// "BITS"). DrawTelemetryPage itself is declared in decode/handoffs.h, where the dispatcher
// reaches it to redraw the page when a new telemetry line is filed while the page is shown.
// Called by: the key dispatcher, the dispatcher.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// The definitions in force: the defaults, replaced by the latest definition message of each kind.
struct TelemetryDefinitions {
  std::string names;      // 13 names, comma-separated (5 analog channels, then 8 bits)
  std::string units;      // 13 units, comma-separated
  std::string equations;  // 15 numbers, comma-separated: a,b,c for each analog channel
  std::string bits;       // 8 sense digits, ",", the title
};

// The definitions found in the traffic heard and the outgoing lines (the last of each kind wins).
TelemetryDefinitions FindTelemetryDefinitions();

// The text of `list` from `position` (1-based) up to the next ",", or to the end when there is
// none (stopping before a "{" within the last 6 characters); `position` moves past the ",". An
// exhausted list gives "".
std::string TelemetryField(std::string_view list, int& position);

}  // namespace kelm
