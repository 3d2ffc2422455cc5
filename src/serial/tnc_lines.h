// Lines from the TNC: the line reader, the view ring of the last lines, and the receive step of
// the main loop that hands each line to the decoder and commits the rows it changed.
#pragma once

#include <string>

namespace kelm {

// The next line from the TNC port, waiting up to `timeoutSeconds` for its CR.
std::string TncReadLine(double timeoutSeconds);
// Discards everything waiting on the TNC port.
void FlushTncInput();
// The main-loop step: read one line and decode it.
void ReceiveFromTnc();

}  // namespace kelm
