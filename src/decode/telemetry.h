// Telemetry as it is heard: "T#" records read field by field at their commas, and the channel
// definitions ("PARM", "UNIT", "EQNS" and "BITS" messages) kept for the station they describe.
// Called by: the dispatcher (the record of a received line), message reception (the definitions
// heard), the telemetry page (both, when it is drawn).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelm {

constexpr int TelemetryChannels = 5;  // analog values of a record
constexpr int TelemetryBits = 8;      // bits of a record

// One "T#" record: «T#sss,a1,a2,a3,a4,a5,bbbbbbbb». Senders write the sequence and the values in
// as many digits as they need (and a value with decimals), so each field runs to its comma.
struct TelemetryRecord {
  std::string sequence;                          // "005", "48", "MIC" ...
  std::array<double, TelemetryChannels> values{};  // 0 where a channel holds no number
  std::array<bool, TelemetryChannels> present{};   // the channel holds a number ("---" holds none)
  std::string bits;                              // the leading "0"/"1" of the bits field, up to 8
};

// Reads the record at the start of `text`: "T#", a sequence of 1 to 5 characters ended by a comma,
// then up to five analog fields and the bits field. False when `text` is no telemetry record.
bool ReadTelemetry(std::string_view text, TelemetryRecord& out);

// The definitions of one station's telemetry; a kind the station never defined is absent.
struct TelemetryDefinitions {
  std::optional<std::string> names;      // 13 names, comma-separated (5 analog channels, then 8 bits)
  std::optional<std::string> units;      // 13 units, comma-separated
  std::optional<std::string> equations;  // 15 numbers, comma-separated: a,b,c for each channel
  std::optional<std::string> bits;       // 8 sense digits, ",", the title
};

// Applies a definition message text (without its message number) to `defs`: "PARM", "UNIT",
// "EQNS" or "BITS", one separator character, the definition. False when it is none.
bool TakeTelemetryDefinition(std::string_view said, TelemetryDefinitions& defs);

// Files a definition message heard for station `call`, the message's addressee (the station whose
// telemetry it describes: a station sends its own definitions to itself, and a gateway or a
// balloon's ground station may send them for another call). Returns false when `said` is no
// definition. At most MaxTelemetryStations stations are kept; the one defined longest ago goes.
constexpr int MaxTelemetryStations = 100;
bool FileTelemetryDefinition(std::string_view call, std::string_view said);

// The definitions filed for `call`, nullptr when none.
const TelemetryDefinitions* FiledTelemetryDefinitions(std::string_view call);

// The definitions filed so far, by station (kept in the decoder's state).
struct TelemetryStation {
  std::string call;  // upper case, without trailing blanks
  TelemetryDefinitions defs;
  uint32_t filed = 0;  // when last defined, in filing order
};
struct TelemetryStore {
  std::vector<TelemetryStation> stations;
  uint32_t filings = 0;
};

}  // namespace kelm
