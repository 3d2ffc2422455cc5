// Digipeater paths: the named path slots and the switch of the TNC's path before a frame.
// SelectPath is declared in scheduler.h. Called by: the message step.
#pragma once

#include <string_view>

namespace kelm {

// The slot path of a two-letter name at the start of `text`: sets G.tx.PathForThisFrame and the
// TNC to it; false (nothing changed) when no slot has that name.
bool UseNamedPath(std::string_view text);

}  // namespace kelm
