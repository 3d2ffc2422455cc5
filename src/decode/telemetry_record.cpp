// Telemetry records read at their commas (see telemetry_record.h).
#include "decode/telemetry_record.h"

#include <charconv>
#include <cstdint>

namespace kelm {

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A plain decimal number filling the whole field ("143", "-7.25", "+3"); none otherwise.
std::optional<double> Number(std::string_view field) {
  field = Trimmed(field);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  // Whole numbers of up to 15 digits (the usual field), with their sign: exactly the double the
  // general reader gives, without it.
  {
    const bool minus = field.front() == '-';
    const std::string_view digits = field.substr(minus ? 1 : 0);
    uint64_t whole = 0;
    size_t k = 0;
    while (k < digits.size() && k < 16 && digits[k] >= '0' && digits[k] <= '9') whole = whole * 10 + uint64_t(digits[k++] - '0');
    if (k > 0 && k <= 15 && k == digits.size()) return minus ? -double(whole) : double(whole);
  }
  for (char c : field)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(field.data(), field.data() + field.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != field.data() + field.size()) return std::nullopt;
  return v;
}

}  // namespace

bool ReadTelemetryRecord(std::string_view text, TelemetryRecord& out) {
  out = TelemetryRecord{};
  if (text.size() < 3 || text[0] != 'T' || text[1] != '#') return false;
  text.remove_prefix(2);
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  out.sequence = Trimmed(text.substr(0, comma));
  text.remove_prefix(comma + 1);
  for (int i = 0; i < 5; ++i) {
    const size_t end = text.find(',');
    const std::string_view field = text.substr(0, end);
    out.values[size_t(i)] = Number(field);
    out.valueCount = i + 1;
    if (end == std::string_view::npos) return true;  // no bits field
    text.remove_prefix(end + 1);
  }
  size_t n = 0;
  while (n < text.size() && n < 8 && (text[n] == '0' || text[n] == '1')) ++n;
  out.bits = text.substr(0, n);
  return true;
}

}  // namespace kelm
