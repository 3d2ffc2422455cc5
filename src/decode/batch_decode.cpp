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

// The records' buffer: each piece is written in place after a check for room (almost never short),
// so a record goes out in one pass without the string's bookkeeping for every piece.
class JsonOut {
 public:
  explicit JsonOut(size_t capacity) : buf_(capacity, '\0') {}
  std::string_view View() const { return std::string_view(buf_.data(), at_); }
  size_t Size() const { return at_; }
  void Clear() { at_ = 0; }
  void Rewind(size_t to) { at_ = to; }

  // Room for `n` more bytes, at the end of what is written.
  char* Room(size_t n) {
    if (buf_.size() - at_ < n) [[unlikely]]
      Grow(n);
    return buf_.data() + at_;
  }
  void Advance(char* end) { at_ = size_t(end - buf_.data()); }

  template <size_t K>
  void Lit(const char (&text)[K]) {
    std::memcpy(Room(K - 1), text, K - 1);
    at_ += K - 1;
  }
  void Put(char c) {
    *Room(1) = c;
    at_ += 1;
  }
  void Bytes(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    at_ += text.size();
  }
  void Null() { Lit("null"); }
  // ,"name":
  void Key(std::string_view name) {
    Lit(",\"");
    Bytes(name);
    Lit("\":");
  }
  void Int(long v) {
    char* p = Room(24);
    if (v < 0) *p++ = '-';
    Advance(PutDigits(p, v < 0 ? 0 - static_cast<unsigned long>(v) : static_cast<unsigned long>(v)));
  }
  // `value` (single precision) with six decimals, as printf's "%.6f" writes it. A float has 24
  // significant bits, so x * 10^6 is exact in a double and rounding it to the nearest integer
  // (ties to even, as printf rounds) gives the printed digits; the rare value too large for that
  // takes the general route.
  void Fixed6(float value) {
    const double x = double(value);
    char* out = Room(48);
    const double scaled = std::nearbyint(std::fabs(x) * 1e6);
    if (std::isfinite(x) && scaled < 1e15) {
      const uint64_t v = uint64_t(scaled);
      if (std::signbit(x)) *out++ = '-';
      out = PutDigits(out, v / 1000000);
      *out++ = '.';
      const uint32_t frac = uint32_t(v % 1000000);
      PutPair(out, frac / 10000);
      PutPair(out + 2, frac / 100 % 100);
      PutPair(out + 4, frac % 100);
      Advance(out + 6);
      return;
    }
    Advance(std::to_chars(out, out + 48, x, std::chars_format::fixed, 6).ptr);
  }
  void Double(double v) {
    char* out = Room(32);
    Advance(std::to_chars(out, out + 32, v).ptr);
  }
  void String(std::string_view s) { Advance(PutJsonString(Room(6 * s.size() + 2), s)); }

 private:
  [[gnu::noinline]] void Grow(size_t n) { buf_.resize(std::max(2 * buf_.size(), at_ + n)); }
  // The two digits of `v` (below 100) at `at`.
  static void PutPair(char* at, uint32_t v) {
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::memcpy(at, Pairs + 2 * v, 2);
  }
  // The decimal digits of `v` at `at`; returns their end.
  static char* PutDigits(char* at, uint64_t v) {
    int n = 1;
    for (uint64_t t = v; t >= 10; t /= 10) ++n;
    char* p = at + n;
    while (v >= 100) {
      p -= 2;
      PutPair(p, uint32_t(v % 100));
      v /= 100;
    }
    if (v >= 10)
      PutPair(p - 2, uint32_t(v));
    else
      p[-1] = char('0' + v);
    return at + n;
  }

  std::string buf_;
  size_t at_ = 0;
};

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
void AppendWeather(JsonOut& out, std::string_view row) {
  if (row.size() < size_t(ColSymbol) || row[ColSymbol - 1] != '_') return;
  const size_t start = out.Size();
  out.Lit(",\"weather\":{");
  const size_t first = out.Size();
  auto field = [&](std::string_view name, std::optional<long> v) {
    if (!v) return;
    if (out.Size() != first) out.Put(',');
    out.Put('"');
    out.Bytes(name);
    out.Lit("\":");
    out.Int(*v);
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
  if (out.Size() == first)
    out.Rewind(start);  // no field: no member
  else
    out.Put('}');
}

// The extensions of a row the line stored: altitude (feet) anywhere in the comment as «/A=nnnnnn»,
// radio range (miles) or power-height-gain right after the symbol, and weather.
void AppendRowExtensions(JsonOut& out, std::string_view row) {
  const std::string_view comment = row.size() >= size_t(ColComment) ? row.substr(ColComment - 1) : "";
  const size_t a = comment.find("/A=");
  if (a != std::string_view::npos && a + 9 <= comment.size())
    if (const auto feet = WholeNumber(comment.substr(a + 3, 6))) {
      out.Lit(",\"altitude\":");
      out.Int(*feet);
    }
  const std::string_view head = comment.substr(0, 3);
  if ((head == "RNG" || head == "Rng") && comment.size() >= 7)
    if (const auto miles = WholeNumber(comment.substr(3, 4))) {
      out.Lit(",\"range\":");
      out.Int(*miles);
    }
  if (head == "PHG" && comment.size() >= 7) {
    const std::string_view phg = comment.substr(3, 4);
    if (phg.find_first_not_of("0123456789") == std::string_view::npos) {
      const int p = phg[0] - '0', h = phg[1] - '0', g = phg[2] - '0', dir = phg[3] - '0';
      out.Lit(",\"phg\":{\"power\":");
      out.Int(p * p);
      out.Lit(",\"height\":");
      out.Int(10L << h);
      out.Lit(",\"gain\":");
      out.Int(g);
      out.Lit(",\"directivity\":");
      out.Int(dir * 45);
      out.Put('}');
    }
  }
  AppendWeather(out, row);
}

void AppendMessage(JsonOut& out, const RxPacket::MessageFields& m) {
  if (!m.present) return;
  out.Lit(",\"message\":{\"to\":");
  out.String(m.to);
  if (!m.answer) {
    out.Lit(",\"text\":");
    out.String(m.text);
  }
  if (!m.number.empty()) {
    out.Lit(",\"number\":");
    out.String(m.number);
  }
  if (!m.acks.empty()) {
    out.Lit(",\"ack\":");
    out.String(m.acks);
  }
  if (!m.rejects.empty()) {
    out.Lit(",\"rej\":");
    out.String(m.rejects);
  }
  out.Put('}');
}

void AppendTelemetry(JsonOut& out, std::string_view text) {
  if (!text.starts_with("T#")) return;  // (what ReadTelemetryRecord would refuse first)
  TelemetryRecord t;
  if (!ReadTelemetryRecord(text, t)) return;
  out.Lit(",\"telemetry\":{\"sequence\":");
  out.String(t.sequence);
  out.Lit(",\"values\":[");
  for (int i = 0; i < t.valueCount; ++i) {
    if (i) out.Put(',');
    if (t.values[size_t(i)])
      out.Double(*t.values[size_t(i)]);
    else
      out.Null();
  }
  out.Put(']');
  if (!t.bits.empty()) {
    out.Lit(",\"bits\":");
    out.String(t.bits);
  }
  out.Put('}');
}

// The JSON object of input line `n` after it went through the receive path.
void AppendResult(JsonOut& out, long n) {
  const auto& d = G.dec;
  out.Lit("{\"n\":");
  out.Int(n);
  out.Lit(",\"tag\":");
  out.String(d.rx.PacketTag);
  const int st = d.rx.LineStation;
  const bool stored = st >= 0 && st <= d.StationTop;
  const StationRow* stationRow = stored ? &d.StationLine[size_t(st)] : nullptr;
  const std::string_view row = stored ? stationRow->Trimmed() : std::string_view();
  out.Lit(",\"call\":");
  if (stored)
    out.String(text::RTrimView(text::LeftView(row, 9)));
  else
    out.Null();
  out.Lit(",\"row\":");
  if (stored)
    out.String(row);
  else
    out.Null();
  // The position the commit decoded, when it stored this row whole; else the row is read.
  const RowPosition p = !stored                        ? RowPosition{}
                        : d.rx.StoredPositionRow == st ? d.rx.StoredPosition
                                                       : RowLatLon(stationRow->View());
  const bool position = stored && !(p.lat == 0 && p.lon == 0) && std::isfinite(p.lat) && std::isfinite(p.lon);
  if (position) {
    out.Lit(",\"lat\":");
    out.Fixed6(p.lat);
    out.Lit(",\"lon\":");
    out.Fixed6(p.lon == 0 ? 0.0f : -p.lon);  // east-positive
    out.Lit(",\"symbol\":");
    const char symbolText[2] = {p.table, p.code};
    out.String(std::string_view(symbolText, 2));
  } else {
    out.Lit(",\"lat\":null,\"lon\":null,\"symbol\":null");
  }
  // Course and speed from a «ccc/sss» extension right after the symbol.
  const std::string_view ext = stored ? stationRow->Mid(ColComment, 7) : std::string_view();
  bool cse = ext.size() == 7 && ext[3] == '/';
  for (int i : {0, 1, 2, 4, 5, 6}) cse = cse && ext[size_t(i)] >= '0' && ext[size_t(i)] <= '9';
  if (cse) {
    out.Lit(",\"course\":");
    out.Int((ext[0] - '0') * 100 + (ext[1] - '0') * 10 + (ext[2] - '0'));
    out.Lit(",\"speed\":");
    out.Int((ext[4] - '0') * 100 + (ext[5] - '0') * 10 + (ext[6] - '0'));
  } else {
    out.Lit(",\"course\":null,\"speed\":null");
  }
  out.Lit(",\"status\":");
  const int k = d.rx.FiledStatusEntry;
  const bool filed = k >= 0 && k <= d.StatusTop;
  if (filed) {
    const std::string_view entry = d.StatusLines[size_t(k)].Trimmed();
    out.String(entry.substr(std::min<size_t>(17, entry.size())));
  } else {
    out.Null();
  }
  // What else the station decoded, each only when the line carried it.
  if (stored && d.rx.StoredPositionRow == st) AppendRowExtensions(out, stationRow->View());
  if (d.rx.ObjectKind != 0) {
    out.Key(d.rx.ObjectKind == ')' ? "item" : "object");
    out.Lit("{\"name\":");
    out.String(text::RTrimView(d.rx.ObjectName));
    if (d.rx.ObjectKilled)
      out.Lit(",\"killed\":true}");
    else
      out.Lit(",\"killed\":false}");
  }
  AppendMessage(out, d.rx.Message);
  if (!d.rx.MicETelemetryText.empty())
    AppendTelemetry(out, d.rx.MicETelemetryText);
  else if (filed)
    AppendTelemetry(out, text::RTrimView(d.StatusLines[size_t(k)].Mid(18)));
  out.Lit("}\n");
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

// Eight bytes that are all plain (as Plain() has it): none below 0x20, none from 0x80, no quote
// and no backslash. (Each test is exact for the word as a whole.)
bool AllPlain(uint64_t w) {
  constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
  auto hasZeroByte = [](uint64_t x) { return (x - Ones) & ~x & Highs; };
  const uint64_t below20 = (w - Ones * 0x20) & ~w & Highs;
  return ((w & Highs) | below20 | hasZeroByte(w ^ (Ones * '"')) | hasZeroByte(w ^ (Ones * '\\'))) == 0;
}

}  // namespace

char* PutJsonString(char* out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  auto escape = [&](unsigned char c) {
    const char e[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
    std::memcpy(out, e, 6);
    out += 6;
  };
  *out++ = '"';
  const std::array<bool, 256>& plain = Plain();
  const char* data = s.data();
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // Printable ASCII goes out eight bytes at a time, then byte by byte.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, data + i, 8);
      if (!AllPlain(w)) break;
      std::memcpy(out, &w, 8);
      out += 8;
      i += 8;
    }
    while (i < n && plain[static_cast<unsigned char>(data[i])]) *out++ = data[i++];
    if (i >= n) break;
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\') {
      *out++ = '\\';
      *out++ = char(c);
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
        const unsigned char cc = static_cast<unsigned char>(data[i + k]);
        ok = k == 1 ? (cc >= lo && cc <= hi) : (cc >= 0x80 && cc <= 0xBF);
      }
      if (ok) {
        std::memcpy(out, data + i, len);
        out += len;
        i += len;
      } else {
        escape(c);
        ++i;
      }
    }
  }
  *out++ = '"';
  return out;
}

void AppendJsonString(std::string& out, std::string_view s) {
  const size_t at = out.size();
  out.resize(at + 6 * s.size() + 2);
  out.resize(size_t(PutJsonString(out.data() + at, s) - out.data()));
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

  JsonOut buffer(1 << 17);
  std::string line;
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
    if (buffer.Size() >= (1 << 16)) {
      if (!sink(buffer.View())) status = 1;
      buffer.Clear();
      if (status) break;
    }
  }
  if (!status && buffer.Size() > 0 && !sink(buffer.View())) status = 1;

  platform::InstallPlatform(std::move(previous));
  platform::SetClockOffset(oldOffset);
  return status;
}

}  // namespace kelm
