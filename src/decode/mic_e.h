// Mic-E reports: the position packed into the destination and the payload, rewritten into the
// plain normal form. Called by: the dispatcher for packets the header parser marked Mic-E.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// The row column where a Mic-E report's altitude ("/A=" feet) stands, after its 20-character
// comment from column 45.
constexpr int MicEAltitudeColumn = 65;

// The text of (code - 28) with a leading "0", cut to its last two characters.
std::string TwoDigits(int code);

// Rewrites `line` (payload after column `headerEnd`) using the 6 destination characters `dest`;
// returns the telemetry text and the status text the packet carried ("" when none).
void DecodeMicE(std::string_view dest, std::string& line, int headerEnd, std::string& telemetryText,
                std::string& statusText);

}  // namespace kelm
