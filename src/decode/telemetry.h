// Telemetry definitions ("PARM", "UNIT", "EQNS" and "BITS" messages) kept for the station they
// describe. Called by: message reception (the definitions heard), the telemetry page (when it is
// drawn). The records themselves are read by decode/telemetry_record.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelm {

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
