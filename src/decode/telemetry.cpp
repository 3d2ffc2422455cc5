// Telemetry definitions (see telemetry.h).
#include "decode/telemetry.h"

#include <algorithm>

#include "core/state.h"
#include "decode/decode_state.h"
#include "text/text.h"

namespace kelm {

namespace {

// `call` as the store keys it: upper case, without trailing blanks.
std::string CallKeyOf(std::string_view call) {
  return text::UCase(text::RTrimView(call));
}

}  // namespace

bool TakeTelemetryDefinition(std::string_view said, TelemetryDefinitions& defs) {
  said = text::RTrimView(said);
  // Five characters cover the kind and its separator and keep substr(5) in range. "UNIT:" alone
  // therefore stores an empty but present definition, while "UNIT " is trimmed to four and
  // refused.
  if (said.size() < 5) return false;
  const std::string_view kind = said.substr(0, 4);
  std::optional<std::string>* slot = kind == "PARM"   ? &defs.names
                                     : kind == "UNIT" ? &defs.units
                                     : kind == "EQNS" ? &defs.equations
                                     : kind == "BITS" ? &defs.bits
                                                      : nullptr;
  if (slot == nullptr) return false;
  *slot = std::string(said.substr(5));
  return true;
}

bool FileTelemetryDefinition(std::string_view call, std::string_view said) {
  TelemetryDefinitions heard;
  // Parsed into a local first, so a text that is no definition neither adds a station nor pushes
  // one out.
  if (!TakeTelemetryDefinition(said, heard)) return false;
  TelemetryStore& store = G.dec.Telemetry;
  const std::string key = CallKeyOf(call);
  auto it = std::find_if(store.stations.begin(), store.stations.end(),
                         [&](const TelemetryStation& s) { return s.call == key; });
  if (it == store.stations.end()) {
    if (store.stations.size() >= size_t(MaxTelemetryStations)) {
      // The erase invalidates `it`, which the insert below sets again.
      store.stations.erase(std::min_element(
          store.stations.begin(), store.stations.end(),
          [](const TelemetryStation& a, const TelemetryStation& b) { return a.filed < b.filed; }));
    }
    it = store.stations.insert(store.stations.end(), TelemetryStation{key, {}, 0});
  }
  // Only the kind just heard has a value, so a "UNIT" message replaces the units and keeps the
  // names filed earlier.
  for (auto [from, to] : {std::pair{&heard.names, &it->defs.names},
                          {&heard.units, &it->defs.units},
                          {&heard.equations, &it->defs.equations},
                          {&heard.bits, &it->defs.bits}})
    if (from->has_value()) *to = std::move(*from);
  // A running number, not a clock time: stations A, B, A file as 1, 2, 3, leaving A at 3 and B at
  // 2, so B goes first.
  it->filed = ++store.filings;
  return true;
}

const TelemetryDefinitions* FiledTelemetryDefinitions(std::string_view call) {
  const std::string key = CallKeyOf(call);
  // The result points into the vector, so it must not be kept across a later filing, which may
  // move or erase entries.
  for (const TelemetryStation& s : G.dec.Telemetry.stations)
    if (s.call == key) return &s.defs;
  return nullptr;
}

}  // namespace kelm
