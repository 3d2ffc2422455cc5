// A telemetry record, "T#" + sequence + "," + up to five analog values + "," + eight bits, read
// field by field at its commas: senders write the values in any width ("T#48,143,7.5,..."), so
// fixed columns would misread them. Pure; used by the batch decoder's record.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kelm {

struct TelemetryRecord {
  std::string_view sequence;                     // the field after "T#" ("005", "MIC"), may be ""
  std::array<std::optional<double>, 5> values;   // the analog fields; none where a field is no number
  int valueCount = 0;                            // analog fields present (0 to 5)
  std::string_view bits;                         // the "0"/"1" digits of the bits field (up to 8), "" none
};

// Reads `text` ("T#..." up to the end of the payload). False when it is no telemetry record: no
// "T#" at its start or no "," after the sequence.
bool ReadTelemetryRecord(std::string_view text, TelemetryRecord& out);

}  // namespace kelm
