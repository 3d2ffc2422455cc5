// The loop's receive step: a whole line the TNC port or the feed delivered (HeardLine, declared in
// serial/handoffs.h) is cleaned, shown on the satellite page or kept in the view ring, shown to the
// gateway and handed to the receive path. This is where the lines cross from serial/ to decode/; neither knows the other.
// Called by: the TNC line reader (ReceiveFromTnc) and the feed (FeedStep), both in serial/.
#pragma once

#include <string>

#include "serial/handoffs.h"

namespace kelm {

// HeardLine: see serial/handoffs.h.

// Diagnostic taps that see every line just before it is handed on (benchmarks, port logs, tests):
// one for the TNC's lines, one for the feed's.
using RxLineTap = void (*)(const std::string& line);
void SetRxLineTap(RxLineTap tap);
using FeedLineTap = void (*)(const std::string& line);
void SetFeedLineTap(FeedLineTap tap);

}  // namespace kelm
