// Power-height-gain and direction-finding extensions of the own station: the PHG/DFS digits and
// their entry, the operator's DF report, the DF unit on the aux port, fade points (the F5 key),
// and the order in which DF signal reports are drawn.
// Called by: the INPUT menu (EnterPhg), the DF report command, the main loop (ReadDfUnit), the
// keyboard (FadePointKey), the map drawing (DfsDrawOrder).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "decode/decode_state.h"

namespace kelm {

enum class PhgMode { Phg, Dfs };

// The extension digits. Each is limited to 0..9.
int PowerDigit(float watts);          // integer part of the square root of the watts
int HeightDigit(float feet);          // integer part of log2(feet / 10) + 0.5, 0 for 0 ft or less
int GainDigit(float decibels);        // the dB, 0 below 1
int DirectivityDigit(float degrees);  // integer part of degrees / 45 + 0.5 (0 omni, 8 north)
// Writes «PHGphgd/» or «DFSshgd/» into columns 38-45 of `row`, first moving a comment that is not
// an extension to column 46; nothing for an area object (symbol "l").
void WritePhg(PhgMode mode, int first, int h, int g, int d, StationRow& row);
// Asks for power (or signal strength), height, gain and directivity and writes the extension;
// false (the row as it was) when a question was cancelled with Esc.
bool EnterPhg(PhgMode mode, StationRow& row);
// The operator's DF report: a bearing (or "0" for an omni signal report) and its quality; false
// when a question was cancelled with Esc (the row is then as it was, nothing is due).
bool EnterDfReport(StationRow& row);
// Reads the DF unit (mode 2 the aux port; mode 1, the DSR-signalled unit, brings its bearing as a
// TNC line instead) into G.dec.WorkLine, which the caller has loaded with the own row.
void ReadDfUnit(int mode, float elapsedSeconds);
// Asks whether a new configuration starts and returns the fade point's row at `positionText`;
// false when the question was cancelled with Esc (no fade point).
bool AddFadePoint(std::string_view positionText, std::string& row);
// The F5 key: a fade point at (lat, lon) (the map cursor), added as a new own object and stored.
void FadePointKey(float lat, float lon);
// Stations with a «DFS» extension in drawing order: strength digits 1 to 9, then 0.
std::vector<int> DfsDrawOrder();

}  // namespace kelm
