// The beacon scheduler's pass of the housekeeping tick: the midnight rollover of every due time
// (the own reports, the own objects, the outgoing message lines) and the daily save, then each own
// transmission that is due: status, position, objects, messages. It sits above the transmit side
// and the messaging it runs. Called by: the housekeeping tick, the XMT menu (one forced pass).
#pragma once

namespace kelm {

// The daily rollover and the status, position, objects and message steps of one tick.
void SchedulerPass();

}  // namespace kelm
