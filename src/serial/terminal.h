// Terminal mode on the TNC port. Called by: the OPERATIONS menu, the decoder (a connect message).
#pragma once

#include <string_view>

namespace kelm {

// Terminal on the TNC port; `target` "T" the TNC, `message` the first text shown.
void TncTerminal(std::string_view target, std::string_view message);

}  // namespace kelm
