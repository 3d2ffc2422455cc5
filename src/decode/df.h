// DF units on the aux port and on the TNC port's DSR line. Called by: the main loop.
#pragma once

namespace kelm {

// Reads the DF unit (mode 1 the DSR-signalled form on the TNC port, 2 the aux port) into the work row.
void ReadDfUnit(int mode, float elapsedSeconds);

}  // namespace kelm
