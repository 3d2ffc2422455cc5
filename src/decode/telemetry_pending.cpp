// The telemetry page before it is built: nothing drawn.
#include "decode/telemetry.h"

namespace kelm {

void DrawTelemetryPage(bool) {}

}  // namespace kelm
