// The telemetry page, drawn by pages/ (telemetry_page.cpp). Declared here so that the dispatcher
// can redraw it when a new telemetry line is filed while the page is shown.
// Called by: the display keys, the dispatcher.
#pragma once

namespace kelm {

// Draws the telemetry page ("TLM"), clearing the screen first when `clear`.
void DrawTelemetryPage(bool clear);

}  // namespace kelm
