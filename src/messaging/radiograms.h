// NTS radiograms carried as series of messages. Called by: message reception.
#pragma once

namespace kelm {

// After a new incoming signature part ("NS\"): the receipt record and the radiogram view.
void AutoReceipt();

}  // namespace kelm
