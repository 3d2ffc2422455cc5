// New traffic read aloud in Morse. Called by: the dispatcher and message reception.
#pragma once

namespace kelm {

// Reads the newest chronological entry aloud when CwReadOn is set.
void ReadNewestAloud();

}  // namespace kelm
