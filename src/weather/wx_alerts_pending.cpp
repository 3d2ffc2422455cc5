// The county overlay before it is built: no label is marked.
#include "weather/wx_alerts.h"

namespace kelm {

void MarkAlertCounties(int) {}

}  // namespace kelm
