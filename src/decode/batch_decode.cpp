// The batch decoder (see batch_decode.h).
#include "decode/batch_decode.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "core/setting_table.h"
#include "core/settings_by_name.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/line_clock.h"
#include "decode/positions.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "decode/telemetry_record.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"
#include "text/text.h"

namespace kelm {

namespace {

// Appends `x` (a single-precision value) with six decimals, as printf's "%.6f" writes it. A float
// has 24 significant bits, so x * 10^6 is exact in a double and rounding it to the nearest integer
// (ties to even, as printf rounds) gives the printed digits; the rare value too large for that
// takes the general route.
void AppendNumber(std::string& out, float value) {
  const double x = double(value);
  char buf[40];
  char* end;
  const double scaled = std::nearbyint(std::fabs(x) * 1e6);
  if (std::isfinite(x) && scaled < 1e15) {
    uint64_t v = uint64_t(scaled);
    char* p = buf + sizeof buf;
    end = p;
    for (int i = 0; i < 6; ++i, v /= 10) *--p = char('0' + v % 10);
    *--p = '.';
    do {
      *--p = char('0' + v % 10);
      v /= 10;
    } while (v > 0);
    if (std::signbit(x)) *--p = '-';
    out.append(p, size_t(end - p));
    return;
  }
  end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 6).ptr;
  out.append(buf, end);
}

void AppendInt(std::string& out, long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendDouble(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// ,"name":
void Key(std::string& out, std::string_view name) {
  out += ",\"";
  out.append(name);
  out += "\":";
}

// The whole number in `s` (digits, a leading "-" allowed); none when `s` holds anything else.
std::optional<long> WholeNumber(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const bool negative = s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty() || s.size() > 9) return std::nullopt;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// The weather fields of a row whose symbol is "_": «ddd/sss» after the symbol, then fields of a
// letter and a fixed number of characters (blanks or dots for a value not reported), in the
// units the air carries them in.
void AppendWeather(std::string& out, std::string_view row) {
  if (row.size() < size_t(ColSymbol) || row[ColSymbol - 1] != '_') return;
  std::string fields;
  auto field = [&](std::string_view name, std::optional<long> v) {
    if (!v) return;
    fields += fields.empty() ? "\"" : ",\"";
    fields.append(name);
    fields += "\":";
    AppendInt(fields, *v);
  };
  std::string_view w = row.substr(ColComment - 1);
  if (w.size() >= 7 && w[3] == '/') {
    field("wind_direction", WholeNumber(w.substr(0, 3)));
    field("wind_speed", WholeNumber(w.substr(4, 3)));
    w.remove_prefix(7);
  }
  struct Kind {
    char letter;
    size_t width;
    std::string_view name;
  };
  static constexpr Kind kinds[] = {
      {'g', 3, "wind_gust"},  {'t', 3, "temperature"}, {'r', 3, "rain_hour"}, {'p', 3, "rain_day"},
      {'P', 3, "rain_midnight"}, {'h', 2, "humidity"}, {'b', 5, "pressure"},   {'L', 3, ""},
      {'l', 3, ""},           {'s', 3, ""},            {'#', 3, ""},
  };
  while (!w.empty()) {
    if (w[0] == '.') {  // the filler the station's own weather text carries
      w.remove_prefix(1);
      continue;
    }
    const Kind* k = nullptr;
    for (const Kind& c : kinds)
      if (c.letter == w[0]) k = &c;
    if (!k || w.size() < 1 + k->width) break;
    if (!k->name.empty()) {
      std::optional<long> v = WholeNumber(w.substr(1, k->width));
      if (v && k->letter == 'h' && *v == 0) v = 100;  // "h00" is 100 %
      field(k->name, v);
    }
    w.remove_prefix(1 + k->width);
    if (k->letter == '#')  // a raw rain counter may run to four digits
      while (!w.empty() && w[0] >= '0' && w[0] <= '9') w.remove_prefix(1);
  }
  if (fields.empty()) return;
  Key(out, "weather");
  out += '{';
  out += fields;
  out += '}';
}

// The extensions of a row the line stored: altitude (feet) anywhere in the comment as «/A=nnnnnn»,
// radio range (miles) or power-height-gain right after the symbol, and weather.
void AppendRowExtensions(std::string& out, std::string_view row) {
  const std::string_view comment = row.size() >= size_t(ColComment) ? row.substr(ColComment - 1) : "";
  const size_t a = comment.find("/A=");
  if (a != std::string_view::npos && a + 9 <= comment.size())
    if (const auto feet = WholeNumber(comment.substr(a + 3, 6))) {
      Key(out, "altitude");
      AppendInt(out, *feet);
    }
  const std::string_view head = comment.substr(0, 3);
  if ((head == "RNG" || head == "Rng") && comment.size() >= 7)
    if (const auto miles = WholeNumber(comment.substr(3, 4))) {
      Key(out, "range");
      AppendInt(out, *miles);
    }
  if (head == "PHG" && comment.size() >= 7) {
    const std::string_view phg = comment.substr(3, 4);
    if (phg.find_first_not_of("0123456789") == std::string_view::npos) {
      const int p = phg[0] - '0', h = phg[1] - '0', g = phg[2] - '0', dir = phg[3] - '0';
      Key(out, "phg");
      out += "{\"power\":";
      AppendInt(out, p * p);
      out += ",\"height\":";
      AppendInt(out, 10L << h);
      out += ",\"gain\":";
      AppendInt(out, g);
      out += ",\"directivity\":";
      AppendInt(out, dir * 45);
      out += '}';
    }
  }
  AppendWeather(out, row);
}

void AppendMessage(std::string& out, const RxPacket::MessageFields& m) {
  if (!m.present) return;
  Key(out, "message");
  out += "{\"to\":";
  AppendJsonString(out, m.to);
  if (!m.answer) {
    out += ",\"text\":";
    AppendJsonString(out, m.text);
  }
  if (!m.number.empty()) {
    out += ",\"number\":";
    AppendJsonString(out, m.number);
  }
  if (!m.acks.empty()) {
    out += ",\"ack\":";
    AppendJsonString(out, m.acks);
  }
  if (!m.rejects.empty()) {
    out += ",\"rej\":";
    AppendJsonString(out, m.rejects);
  }
  out += '}';
}

void AppendTelemetry(std::string& out, std::string_view text) {
  TelemetryRecord t;
  if (!ReadTelemetryRecord(text, t)) return;
  Key(out, "telemetry");
  out += "{\"sequence\":";
  AppendJsonString(out, t.sequence);
  out += ",\"values\":[";
  for (int i = 0; i < t.valueCount; ++i) {
    if (i) out += ',';
    if (t.values[size_t(i)])
      AppendDouble(out, *t.values[size_t(i)]);
    else
      out.append("null", 4);
  }
  out += ']';
  if (!t.bits.empty()) {
    out += ",\"bits\":";
    AppendJsonString(out, t.bits);
  }
  out += '}';
}

// The JSON object of input line `n` after it went through the receive path.
void AppendResult(std::string& out, long n) {
  const auto& d = G.dec;
  out.append("{\"n\":", 5);
  AppendInt(out, n);
  out.append(",\"tag\":");
  AppendJsonString(out, d.rx.PacketTag);
  const int st = d.rx.LineStation;
  const bool stored = st >= 0 && st <= d.StationTop;
  const StationRow* stationRow = stored ? &d.StationLine[size_t(st)] : nullptr;
  const std::string_view row = stored ? stationRow->Trimmed() : std::string_view();
  out.append(",\"call\":");
  if (stored)
    AppendJsonString(out, text::RTrimView(text::LeftView(row, 9)));
  else
    out.append("null", 4);
  out.append(",\"row\":");
  if (stored)
    AppendJsonString(out, row);
  else
    out.append("null", 4);
  // The position the commit decoded, when it stored this row whole; else the row is read.
  const RowPosition p = !stored                        ? RowPosition{}
                        : d.rx.StoredPositionRow == st ? d.rx.StoredPosition
                                                       : RowLatLon(stationRow->View());
  const bool position = stored && !(p.lat == 0 && p.lon == 0) && std::isfinite(p.lat) && std::isfinite(p.lon);
  out.append(",\"lat\":");
  if (position)
    AppendNumber(out, p.lat);
  else
    out.append("null", 4);
  out.append(",\"lon\":");
  if (position)
    AppendNumber(out, p.lon == 0 ? 0.0f : -p.lon);  // east-positive
  else
    out.append("null", 4);
  out.append(",\"symbol\":");
  const char symbolText[2] = {p.table, p.code};
  if (position)
    AppendJsonString(out, std::string_view(symbolText, 2));
  else
    out.append("null", 4);
  // Course and speed from a «ccc/sss» extension right after the symbol.
  const std::string_view ext = stored ? stationRow->Mid(ColComment, 7) : std::string_view();
  bool cse = ext.size() == 7 && ext[3] == '/';
  for (int i : {0, 1, 2, 4, 5, 6}) cse = cse && ext[size_t(i)] >= '0' && ext[size_t(i)] <= '9';
  out.append(",\"course\":");
  if (cse)
    AppendInt(out, (ext[0] - '0') * 100 + (ext[1] - '0') * 10 + (ext[2] - '0'));
  else
    out.append("null", 4);
  out.append(",\"speed\":");
  if (cse)
    AppendInt(out, (ext[4] - '0') * 100 + (ext[5] - '0') * 10 + (ext[6] - '0'));
  else
    out.append("null", 4);
  out.append(",\"status\":");
  const int k = d.rx.FiledStatusEntry;
  if (k >= 0 && k <= d.StatusTop) {
    const std::string_view entry = d.StatusLines[size_t(k)].Trimmed();
    AppendJsonString(out, entry.substr(std::min<size_t>(17, entry.size())));
  } else {
    out.append("null", 4);
  }
  // What else the station decoded, each only when the line carried it.
  if (stored && d.rx.StoredPositionRow == st) AppendRowExtensions(out, stationRow->View());
  if (d.rx.ObjectKind != 0) {
    Key(out, d.rx.ObjectKind == ')' ? "item" : "object");
    out += "{\"name\":";
    AppendJsonString(out, text::RTrimView(d.rx.ObjectName));
    out += d.rx.ObjectKilled ? ",\"killed\":true}" : ",\"killed\":false}";
  }
  AppendMessage(out, d.rx.Message);
  if (!d.rx.MicETelemetryText.empty())
    AppendTelemetry(out, d.rx.MicETelemetryText);
  else if (k >= 0 && k <= d.StatusTop)
    AppendTelemetry(out, text::RTrimView(d.StatusLines[size_t(k)].Mid(18)));
  out += "}\n";
}

// The bytes a JSON string holds as they are: printable ASCII but the quote and the backslash.
const std::array<bool, 256>& Plain() {
  static const std::array<bool, 256> plain = [] {
    std::array<bool, 256> p{};
    for (int c = 0x20; c < 0x80; ++c) p[size_t(c)] = c != '"' && c != '\\';
    return p;
  }();
  return plain;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  auto escape = [&](unsigned char c) {
    const char e[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
    out.append(e, 6);
  };
  out += '"';
  const std::array<bool, 256>& plain = Plain();
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // Printable ASCII goes out in runs.
    size_t run = i;
    while (run < n && plain[static_cast<unsigned char>(s[run])]) ++run;
    out.append(s.data() + i, run - i);
    i = run;
    if (i >= n) break;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      ++i;
    } else if (c < 0x20) {
      escape(c);
      ++i;
    } else {
      // A well-formed UTF-8 sequence is copied; any other byte stands for its Latin-1 character.
      size_t len = 0;
      unsigned char lo = 0x80, hi = 0xBF;
      if (c >= 0xC2 && c <= 0xDF)
        len = 2;
      else if (c >= 0xE0 && c <= 0xEF)
        len = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
      else if (c >= 0xF0 && c <= 0xF4)
        len = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
      bool ok = len > 0 && i + len <= n;
      for (size_t k = 1; ok && k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        ok = k == 1 ? (cc >= lo && cc <= hi) : (cc >= 0x80 && cc <= 0xBF);
      }
      if (ok) {
        out.append(s.data() + i, len);
        i += len;
      } else {
        escape(c);
        ++i;
      }
    }
  }
  out += '"';
}

int DecodeLines(const BatchSetup& setup, const LineSource& next, const RecordSink& sink, std::string& error) {
  ResetStation();
  G.set.BeepsOff = true;         // no speaker
  G.set.StreetOutputOn = false;  // no export files
  G.scr.ScreenDozing = true;      // no screen: nothing is drawn, a connect message is decoded as a line
  for (const auto& [name, value] : setup.sets) {
    std::string problem;
    if (!SetSettingByName(name, value, &problem)) {
      // Refused as the station refuses it: the setting and the value (a secret masked), and why.
      const SettingDef* def = FindSetting(name);
      error = "--set " + name + "=" + (def ? ShownValue(*def, value) : value) + ": " + problem;
      return 2;
    }
  }
  const int offset = G.set.ClockIsZulu ? 0 : int(std::lround(G.set.TimeZone * 3600));
  auto backend = std::make_unique<platform::VirtualBackend>(setup.startEpoch, offset);
  platform::VirtualBackend* vb = backend.get();
  vb->tonesTakeTime = false;
  auto previous = platform::InstallPlatform(std::move(backend));
  const double oldOffset = platform::ClockOffset();
  platform::SetClockOffset(0);
  platform::SeedRandom(setup.seed);

  ReadLineClock();
  StationRow& own = G.dec.StationLine[0];
  own = text::Pad(text::UCase(G.set.MyCall), 9);
  own.SetMid(ColMark, " @");
  own.SetMid(ColTime, ZuluStamp());
  own.SetMid(ColPosition, NoPosition);
  own.Set(ColSymbol, '/');

  std::string buffer, line;
  buffer.reserve(1 << 17);
  long n = 0;
  int status = 0;
  while (next(line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a log's CR before the LF
    CleanReceivedLine(line);
    ++n;
    if (setup.step > 0) vb->Advance(setup.step);
    HandOnRxLine(line);
    vb->tones.clear();
    AppendResult(buffer, n);
    if (buffer.size() >= (1 << 16)) {
      if (!sink(buffer)) status = 1;
      buffer.clear();
      if (status) break;
    }
  }
  if (!status && !buffer.empty() && !sink(buffer)) status = 1;

  platform::InstallPlatform(std::move(previous));
  platform::SetClockOffset(oldOffset);
  return status;
}

}  // namespace kelm
