// Telemetry records and definitions (see telemetry.h).
#include "decode/telemetry.h"

#include <algorithm>

#include "core/state.h"
#include "decode/decode_state.h"
#include "text/text.h"

namespace kelm {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A number field: an optional sign, digits, optional decimals (blanks around it aside). The value
// is made from the digits directly (a record's fields are short), as the text reader would read it.
bool NumberField(std::string_view s, double& value) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  s = text::RTrimView(s);
  if (s.empty() || s.size() > 15) return false;
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  long long digits = 0;
  int decimals = 0, count = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      digits = digits * 10 + (s[i] - '0');
      decimals += point;
      ++count;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  static constexpr double Powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  value = double(digits) / Powers[decimals];
  if (s[0] == '-') value = -value;
  return true;
}

// `call` as the store keys it: upper case, without trailing blanks.
std::string CallKeyOf(std::string_view call) {
  return text::UCase(text::RTrimView(call));
}

}  // namespace

bool ReadTelemetry(std::string_view text, TelemetryRecord& out) {
  if (!text.starts_with("T#")) return false;
  text.remove_prefix(2);
  const size_t comma = text.find(',');
  if (comma == 0 || comma == std::string_view::npos || comma > 5) return false;
  out = TelemetryRecord{};
  out.sequence.assign(text.substr(0, comma));
  text.remove_prefix(comma + 1);
  for (int k = 0; k <= TelemetryChannels; ++k) {
    const size_t end = std::min(text.find(','), text.size());
    const std::string_view field = text.substr(0, end);
    if (k == TelemetryChannels) {
      size_t n = 0;
      while (n < field.size() && n < size_t(TelemetryBits) && (field[n] == '0' || field[n] == '1')) ++n;
      out.bits.assign(field.substr(0, n));
    } else {
      out.present[size_t(k)] = NumberField(field, out.values[size_t(k)]);
    }
    if (end == text.size()) break;
    text.remove_prefix(end + 1);
  }
  return true;
}

bool TakeTelemetryDefinition(std::string_view said, TelemetryDefinitions& defs) {
  said = text::RTrimView(said);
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
  if (!TakeTelemetryDefinition(said, heard)) return false;
  TelemetryStore& store = G.dec.Telemetry;
  const std::string key = CallKeyOf(call);
  auto it = std::find_if(store.stations.begin(), store.stations.end(),
                         [&](const TelemetryStation& s) { return s.call == key; });
  if (it == store.stations.end()) {
    if (store.stations.size() >= size_t(MaxTelemetryStations)) {
      store.stations.erase(std::min_element(
          store.stations.begin(), store.stations.end(),
          [](const TelemetryStation& a, const TelemetryStation& b) { return a.filed < b.filed; }));
    }
    it = store.stations.insert(store.stations.end(), TelemetryStation{key, {}, 0});
  }
  for (auto [from, to] : {std::pair{&heard.names, &it->defs.names}, {&heard.units, &it->defs.units},
                          {&heard.equations, &it->defs.equations}, {&heard.bits, &it->defs.bits}})
    if (from->has_value()) *to = std::move(*from);
  it->filed = ++store.filings;
  return true;
}

const TelemetryDefinitions* FiledTelemetryDefinitions(std::string_view call) {
  const std::string key = CallKeyOf(call);
  for (const TelemetryStation& s : G.dec.Telemetry.stations)
    if (s.call == key) return &s.defs;
  return nullptr;
}

}  // namespace kelm
