// The telemetry page. Called by: the display keys, the dispatcher (new telemetry while shown).
#pragma once

namespace kelm {

// Draws the telemetry page ("TLM"), clearing the screen first when `clear`.
void DrawTelemetryPage(bool clear);

}  // namespace kelm
