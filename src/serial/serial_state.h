// State of the serial layer: the two ports, the TNC line reader and the view ring.
#pragma once

namespace kelm {

struct SerialState {};

}  // namespace kelm
