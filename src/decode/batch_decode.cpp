// The batch decoder (see batch_decode.h).
#include "decode/batch_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/assert.h"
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
#include "text/utf8.h"

namespace kelm {

namespace {

// The bytes a JSON string holds as they are: printable ASCII but the quote and the backslash.
const std::array<bool, 256>& Plain() {
  // Built once, on first use. DEL (0x7F) also counts as plain, since JSON does not require it to
  // be escaped.
  static const std::array<bool, 256> plain = [] {
    std::array<bool, 256> p{};
    for (int c = 0x20; c < 0x80; ++c) p[size_t(c)] = c != '"' && c != '\\';
    return p;
  }();
  return plain;
}

// The bytes a string is read in at once (the compiler's portable vectors: each test one compare of
// the whole block).
constexpr size_t Block = 16;
typedef unsigned char ByteBlock __attribute__((vector_size(Block)));

// How many of the Block bytes at `p` are plain before the first that is not (Block when all are).
size_t PlainPrefix(const char* p) {
  ByteBlock v;
  std::memcpy(&v, p, Block);
  // Each lane all ones where the byte is below 0x20, from 0x80 on, a quote or a backslash.
  const ByteBlock bad = ByteBlock((v < 0x20) | (v >= 0x80) | (v == '"') | (v == '\\'));
  uint64_t half[2];
  std::memcpy(half, &bad, Block);
  for (size_t h = 0; h < 2; ++h) {
    uint64_t m = half[h];
    if constexpr (std::endian::native == std::endian::big) m = __builtin_bswap64(m);
    if (m) return h * 8 + size_t(std::countr_zero(m) / 8);  // (memory order is lane order)
  }
  return Block;
}

// Writes `s` as a JSON string at `p`, which has room for 6 * s.size() + 2 + Block bytes; returns
// the end. `readable` bytes from s.data() on may be read (at least s.size(): more where the string
// lies in a larger record). Printable ASCII goes out in runs, a block at a time: each block is
// stored whole and as much of it kept as is plain and belongs to the string. Where fewer than a
// block's bytes are left to read, the last ones are read in the block that ends with the string,
// overlapping plain bytes already written (stored again as they were); byte by byte only where
// the string or the run is shorter than a block.
char* EscapeInto(char* p, std::string_view s, size_t readable) {
  static const char hex[] = "0123456789abcdef";
  const std::array<bool, 256>& plain = Plain();
  *p++ = '"';
  const char* const q = s.data();
  const size_t n = s.size();
  size_t i = 0, runStart = 0;
  while (i < n) {
    if (readable - i >= Block) {
      std::memcpy(p, q + i, Block);
      const size_t k = std::min(PlainPrefix(q + i), n - i);
      p += k;
      i += k;
      if (k == Block) continue;
    } else if (n >= Block && n - Block >= runStart) {
      const size_t from = n - Block, back = i - from;
      std::memcpy(p - back, q + from, Block);
      const size_t k = PlainPrefix(q + from) - back;  // (bytes from..i-1 are plain)
      p += k;
      i += k;
    } else {
      while (i < n && plain[static_cast<unsigned char>(q[i])]) *p++ = q[i++];
    }
    if (i >= n) break;
    const unsigned char c = static_cast<unsigned char>(q[i]);
    if (c == '"' || c == '\\') {
      *p++ = '\\';
      *p++ = char(c);
      ++i;
    } else if (const int len = c >= 0x80 ? text::Utf8At(s, i).length : 0; len > 1) {
      // A well-formed UTF-8 character is copied; any other byte stands for its Latin-1 character.
      std::memcpy(p, q + i, size_t(len));
      p += len;
      i += size_t(len);
    } else {
      const char e[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
      std::memcpy(p, e, 6);
      p += 6;
      ++i;
    }
    runStart = i;
  }
  *p++ = '"';
  return p;
}

// The two digits of 0..99, in turn.
constexpr char Pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `v` in decimal at `p` (at most 20 bytes); returns the end. Below 1000 (courses, speeds,
// degrees: most numbers of a record) without the general conversion.
char* PutUnsigned(char* p, uint64_t v) {
  if (v < 10) {
    *p = char('0' + v);
    return p + 1;
  }
  if (v < 100) {
    std::memcpy(p, Pairs + 2 * v, 2);
    return p + 2;
  }
  if (v < 1000) {
    *p = char('0' + v / 100);
    std::memcpy(p + 1, Pairs + 2 * (v % 100), 2);
    return p + 3;
  }
  return std::to_chars(p, p + 20, v).ptr;
}

// Writes `x` (a single-precision value) at `p` with six decimals, as printf's "%.6f" writes it;
// returns the end (at most 48 bytes). A float has 24 significant bits, so x * 10^6 is exact in a
// double and rounding it to the nearest integer (ties to even, as printf rounds) gives the printed
// digits; the rare value too large for that takes the general route. (Below 2^52, adding 2^52 and
// taking it away again rounds to the nearest integer, ties to even, as nearbyint does in the
// default rounding mode, without its call.)
char* PutFixed6(char* p, float value) {
  const double x = double(value);
  const double a = std::fabs(x) * 1e6;
  if (!(std::isfinite(x) && a < 1e15)) return std::to_chars(p, p + 48, x, std::chars_format::fixed, 6).ptr;
  constexpr double Two52 = 4503599627370496.0;
  const double scaled = (a + Two52) - Two52;
  const uint64_t v = uint64_t(scaled);
  if (std::signbit(x)) *p++ = '-';
  p = PutUnsigned(p, v / 1000000);
  uint32_t f = uint32_t(v % 1000000);
  *p++ = '.';
  for (int i = 4; i >= 0; i -= 2, f /= 100) std::memcpy(p + i, Pairs + 2 * (f % 100), 2);
  return p + 6;
}

// The records of a block as they are written: bytes [0, used) of `bytes`, which grows when a
// record needs more room.
struct RecordBlock {
  std::vector<char> bytes = std::vector<char>((1 << 20) + (1 << 14));
  size_t used = 0;
  std::string_view View() const { return {bytes.data(), used}; }
};

// The line number as decimal text, counted up in place: the first field of every record. Its
// digits lie at the start of Room bytes, all of which may be read.
class LineNumber {
 public:
  static constexpr size_t Room = 24;  // a long's digits and more
  std::string_view Next() {
    size_t i = length_;
    while (i > 0 && digits_[i - 1] == '9') digits_[--i] = '0';
    if (i == 0) {  // one digit more: 9..9 + 1 is 10..0
      std::memmove(digits_.data() + 1, digits_.data(), length_);
      digits_[0] = '1';
      ++length_;
    } else {
      ++digits_[i - 1];
    }
    return {digits_.data(), length_};
  }

 private:
  std::array<char, Room> digits_{};
  size_t length_ = 0;  // no digits: zero
};

// Writes one record straight into the block: a record is a few hundred bytes, which the many small
// writes of its fields would otherwise each append (and check for room) one by one. Only a string
// or a reservation checks: it makes room for itself and Slack bytes more, and the writer starts
// with Slack bytes free, which the short writes between them (literals, numbers) use. A record
// writes far less than that between two strings (its longest stretch is the five telemetry values).
class RecordWriter {
 public:
  static constexpr size_t Slack = 1024;
  explicit RecordWriter(RecordBlock& block)
      : block_(block), p_(block.bytes.data() + block.used), end_(block.bytes.data() + block.bytes.size()) {
    Need(Slack);
  }
  ~RecordWriter() { block_.used = size_t(p_ - block_.bytes.data()); }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  template <size_t N>
  void Lit(const char (&s)[N]) {
    Short(N - 1);
    std::memcpy(p_, s, N - 1);
    p_ += N - 1;
  }
  void Null() { Lit("null"); }
  void Bool(bool b) {
    if (b)
      Lit("true");
    else
      Lit("false");
  }
  void Int(long v) {
    Short(24);
    p_ = v >= 0 ? PutUnsigned(p_, uint64_t(v)) : std::to_chars(p_, p_ + 24, v).ptr;
  }
  // The digits of a line number (LineNumber::Next), copied as a whole room at once.
  void Digits(std::string_view digits) {
    Short(LineNumber::Room);
    std::memcpy(p_, digits.data(), LineNumber::Room);
    p_ += digits.size();
  }
  void Double(double v) {
    // A whole number below 100000 is written as that integer: the shortest form of the general
    // route is then its plain digits too (1e+05 is the first that is shorter in exponent form).
    if (v > -100000 && v < 100000 && v == double(long(v)) && !(v == 0 && std::signbit(v))) {
      Int(long(v));
      return;
    }
    Short(32);
    p_ = std::to_chars(p_, p_ + 32, v).ptr;
  }
  void Fixed6(float v) {
    Short(48);
    p_ = PutFixed6(p_, v);
  }
  void Str(std::string_view s) { Str(s, s.size()); }
  // A string in a larger record, of which `readable` bytes from s.data() on may be read.
  void Str(std::string_view s, size_t readable) {
    Need(6 * s.size() + 2 + Block + Slack);
    p_ = EscapeInto(p_, s, readable);
  }
  // Room for `n` bytes written in place; Commit(end) keeps what was written up to `end`.
  char* Reserve(size_t n) {
    Need(n + Slack);
    return p_;
  }
  void Commit(char* end) { p_ = end; }

 private:
  void Need(size_t n) {
    if (size_t(end_ - p_) < n) Grow(n);
  }
  // A short write of at most `n` bytes, into the slack the last check left.
  void Short([[maybe_unused]] size_t n) const { KELM_ASSERT(size_t(end_ - p_) >= n); }
  void Grow(size_t n) {
    std::vector<char>& b = block_.bytes;
    const size_t at = size_t(p_ - b.data());
    b.resize(std::max(2 * b.size(), at + n));
    p_ = b.data() + at;
    end_ = b.data() + b.size();
  }
  RecordBlock& block_;
  char* p_;
  char* end_;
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
void PutWeather(RecordWriter& w, std::string_view row) {
  if (row.size() < size_t(ColSymbol) || row[ColSymbol - 1] != '_') return;
  // The members are written where the record goes on, and taken back when there are none: the
  // room for all of them is made first (at most 80 columns of fields, each member at most 40 bytes).
  char* const first = w.Reserve(512);
  char* m = first;
  auto field = [&](std::string_view key, std::optional<long> v) {
    if (!v) return;
    if (m != first) *m++ = ',';
    std::memcpy(m, key.data(), key.size());
    m = std::to_chars(m + key.size(), first + 512, *v).ptr;
  };
  std::string_view t = row.substr(ColComment - 1);
  if (t.size() >= 7 && t[3] == '/') {
    field("\"wind_direction\":", WholeNumber(t.substr(0, 3)));
    field("\"wind_speed\":", WholeNumber(t.substr(4, 3)));
    t.remove_prefix(7);
  }
  while (!t.empty()) {
    std::string_view key;
    size_t width = 3;
    switch (t[0]) {
      case '.':  // the filler the station's own weather text carries
        t.remove_prefix(1);
        continue;
      case 'g': key = "\"wind_gust\":"; break;
      case 't': key = "\"temperature\":"; break;
      case 'r': key = "\"rain_hour\":"; break;
      case 'p': key = "\"rain_day\":"; break;
      case 'P': key = "\"rain_midnight\":"; break;
      case 'h': key = "\"humidity\":", width = 2; break;
      case 'b': key = "\"pressure\":", width = 5; break;
      case 'L': case 'l': case 's': case '#': break;  // luminosity, snow, a raw rain counter: not reported
      default: width = 0; break;
    }
    if (width == 0 || t.size() < 1 + width) break;
    if (!key.empty()) {
      std::optional<long> v = WholeNumber(t.substr(1, width));
      if (v && t[0] == 'h' && *v == 0) v = 100;  // "h00" is 100 %
      field(key, v);
    }
    const bool counter = t[0] == '#';
    t.remove_prefix(1 + width);
    if (counter)  // a raw rain counter may run to four digits
      while (!t.empty() && t[0] >= '0' && t[0] <= '9') t.remove_prefix(1);
  }
  if (m == first) return;
  // The members move up behind their key.
  static constexpr std::string_view Open = ",\"weather\":{";
  std::memmove(first + Open.size(), first, size_t(m - first));
  std::memcpy(first, Open.data(), Open.size());
  m += Open.size();
  *m++ = '}';
  w.Commit(m);
}

// The extensions of a row the line stored: altitude (feet) anywhere in the comment as «/A=nnnnnn»,
// radio range (miles) or power-height-gain right after the symbol, and weather.
void PutRowExtensions(RecordWriter& w, std::string_view row) {
  const std::string_view comment = row.size() >= size_t(ColComment) ? row.substr(ColComment - 1) : "";
  // (Found by its "=", which few comments hold, then the "/A" before it.)
  for (size_t eq = comment.find('='); eq != std::string_view::npos; eq = comment.find('=', eq + 1)) {
    if (eq < 2 || comment[eq - 1] != 'A' || comment[eq - 2] != '/') continue;
    if (eq + 7 <= comment.size())
      if (const auto feet = WholeNumber(comment.substr(eq + 1, 6))) {
        w.Lit(",\"altitude\":");
        w.Int(*feet);
      }
    break;
  }
  const std::string_view head = comment.substr(0, 3);
  if ((head == "RNG" || head == "Rng") && comment.size() >= 7)
    if (const auto miles = WholeNumber(comment.substr(3, 4))) {
      w.Lit(",\"range\":");
      w.Int(*miles);
    }
  if (head == "PHG" && comment.size() >= 7) {
    const std::string_view phg = comment.substr(3, 4);
    if (phg.find_first_not_of("0123456789") == std::string_view::npos) {
      const int p = phg[0] - '0', h = phg[1] - '0', g = phg[2] - '0', dir = phg[3] - '0';
      w.Lit(",\"phg\":{\"power\":");
      w.Int(p * p);
      w.Lit(",\"height\":");
      w.Int(10L << h);
      w.Lit(",\"gain\":");
      w.Int(g);
      w.Lit(",\"directivity\":");
      w.Int(dir * 45);
      w.Lit("}");
    }
  }
  PutWeather(w, row);
}

void PutMessage(RecordWriter& w, const RxPacket::MessageFields& m) {
  if (!m.present) return;
  w.Lit(",\"message\":{\"to\":");
  w.Str(m.to);
  if (!m.answer) {
    w.Lit(",\"text\":");
    w.Str(m.text);
  }
  if (!m.number.empty()) {
    w.Lit(",\"number\":");
    w.Str(m.number);
  }
  if (!m.acks.empty()) {
    w.Lit(",\"ack\":");
    w.Str(m.acks);
  }
  if (!m.rejects.empty()) {
    w.Lit(",\"rej\":");
    w.Str(m.rejects);
  }
  w.Lit("}");
}

void PutTelemetry(RecordWriter& w, std::string_view text) {
  TelemetryRecord t;
  if (!ReadTelemetryRecord(text, t)) return;
  w.Lit(",\"telemetry\":{\"sequence\":");
  w.Str(t.sequence);
  w.Lit(",\"values\":[");
  for (int i = 0; i < t.valueCount; ++i) {
    if (i) w.Lit(",");
    if (t.values[size_t(i)])
      w.Double(*t.values[size_t(i)]);
    else
      w.Null();
  }
  w.Lit("]");
  if (!t.bits.empty()) {
    w.Lit(",\"bits\":");
    w.Str(t.bits);
  }
  w.Lit("}");
}

// The JSON object of the input line numbered `n` after it went through the receive path.
void AppendResult(RecordBlock& out, std::string_view n) {
  const auto& d = G.dec;
  RecordWriter w(out);
  w.Lit("{\"n\":");
  w.Digits(n);
  w.Lit(",\"tag\":");
  w.Str(d.rx.PacketTag);
  const int st = d.rx.LineStation;
  const bool stored = st >= 0 && st <= d.StationTop;
  const StationRow* stationRow = stored ? &d.StationLine[size_t(st)] : nullptr;
  const std::string_view row = stored ? stationRow->Trimmed() : std::string_view();
  // The position the commit decoded, when it stored this row whole; else the row is read, unless
  // it holds the text of no position (a station heard without one: the row reads as 0, 0).
  const auto noPosition = [&] {
    return std::memcmp(stationRow->c.data() + ColPosition - 1, NoPosition.data(), NoPosition.size()) == 0;
  };
  const RowPosition p = !stored                        ? RowPosition{}
                        : d.rx.StoredPositionRow == st ? d.rx.StoredPosition
                        : noPosition()                 ? RowPosition{}
                                                       : RowLatLon(stationRow->View());
  const bool position = stored && !(p.lat == 0 && p.lon == 0) && std::isfinite(p.lat) && std::isfinite(p.lon);
  if (stored) {  // (the call and the row lie in the row's 80 columns, all of which may be read)
    w.Lit(",\"call\":");
    w.Str(text::RTrimView(text::LeftView(row, 9)), StationRow::Width);
    w.Lit(",\"row\":");
    w.Str(row, StationRow::Width);
  } else {
    w.Lit(",\"call\":null,\"row\":null");
  }
  if (position) {
    w.Lit(",\"lat\":");
    w.Fixed6(p.lat);
    w.Lit(",\"lon\":");
    w.Fixed6(p.lon == 0 ? 0.0f : -p.lon);  // east-positive
    const char symbolText[Block] = {p.table, p.code};
    w.Lit(",\"symbol\":");
    w.Str(std::string_view(symbolText, 2), Block);
  } else {
    w.Lit(",\"lat\":null,\"lon\":null,\"symbol\":null");
  }
  // Course and speed from a «ccc/sss» extension right after the symbol.
  const std::string_view ext = stored ? stationRow->Mid(ColComment, 7) : std::string_view();
  bool cse = ext.size() == 7 && ext[3] == '/';
  for (int i : {0, 1, 2, 4, 5, 6}) cse = cse && ext[size_t(i)] >= '0' && ext[size_t(i)] <= '9';
  if (cse) {
    w.Lit(",\"course\":");
    w.Int((ext[0] - '0') * 100 + (ext[1] - '0') * 10 + (ext[2] - '0'));
    w.Lit(",\"speed\":");
    w.Int((ext[4] - '0') * 100 + (ext[5] - '0') * 10 + (ext[6] - '0'));
  } else {
    w.Lit(",\"course\":null,\"speed\":null");
  }
  w.Lit(",\"status\":");
  const int k = d.rx.FiledStatusEntry;
  if (k >= 0 && k <= d.StatusTop) {
    const std::string_view entry = d.StatusLines[size_t(k)].Trimmed();
    const size_t from = std::min<size_t>(17, entry.size());
    w.Str(entry.substr(from), TextLine80::Width - from);  // (in the entry's 80 columns)
  } else {
    w.Null();
  }
  // What else the station decoded, each only when the line carried it.
  if (stored && d.rx.StoredPositionRow == st) PutRowExtensions(w, stationRow->View());
  if (d.rx.ObjectKind != 0) {
    if (d.rx.ObjectKind == ')')
      w.Lit(",\"item\":{\"name\":");
    else
      w.Lit(",\"object\":{\"name\":");
    w.Str(text::RTrimView(d.rx.ObjectName));
    w.Lit(",\"killed\":");
    w.Bool(d.rx.ObjectKilled);
    w.Lit("}");
  }
  PutMessage(w, d.rx.Message);
  if (!d.rx.MicETelemetryText.empty())
    PutTelemetry(w, d.rx.MicETelemetryText);
  else if (k >= 0 && k <= d.StatusTop && d.StatusLines[size_t(k)].Mid(18, 2) == "T#")
    PutTelemetry(w, text::RTrimView(d.StatusLines[size_t(k)].Mid(18)));
  w.Lit("}\n");
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view s) {
  const size_t at = out.size();
  out.resize(at + 6 * s.size() + 2 + Block);
  char* end = EscapeInto(out.data() + at, s, s.size());
  out.resize(size_t(end - out.data()));
}

int DecodeLines(const BatchSetup& setup, const LineSource& next, const RecordSink& sink, std::string& error) {
  ResetStation();
  G.set.BeepsOff = true;         // no speaker
  G.set.StreetOutputOn = false;  // no export files
  G.scr.ScreenDozing = true;      // no screen: nothing is drawn, a connect message is decoded as a line
  G.dec.KeepHistory = setup.keepHistory;  // no pages, logs or answers read it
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

  RecordBlock block;
  std::string line;
  LineNumber n;
  int status = 0;
  while (next(line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a log's CR before the LF
    CleanReceivedLine(line);
    const std::string_view number = n.Next();
    if (setup.step > 0) vb->Advance(setup.step);
    HandOnRxLine(line);
    vb->tones.clear();
    AppendResult(block, number);
    if (block.used >= (1 << 20)) {
      if (!sink(block.View())) status = 1;
      block.used = 0;
      if (status) break;
    }
  }
  if (!status && block.used > 0 && !sink(block.View())) status = 1;

  platform::InstallPlatform(std::move(previous));
  platform::SetClockOffset(oldOffset);
  return status;
}

}  // namespace kelm
