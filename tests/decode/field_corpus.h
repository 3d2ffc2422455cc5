// A deterministic generator of monitor lines of every kind the batch decoder reports fields of:
// plain, compressed and Mic-E positions with their extensions (course and speed, power-height-
// gain, radio range, altitude), weather reports with and without a position, objects and items
// (live and killed), messages, bulletins, acknowledgements, rejects and the reply form,
// telemetry, status texts, and hostile lines. Each line comes with what the generator put in, in
// the form the record must show it, so a test can check every field of every record.
// Written from the wire format alone: every encoding below is the sender's.
#pragma once

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace kelm::testing {

enum class LineKind {
  Plain,         // an uncompressed position, with or without a time stamp
  Compressed,    // a compressed position: course and speed, range, altitude or none
  MicE,          // a Mic-E position, with an altitude in its status text
  Weather,       // a weather report with a position
  Positionless,  // a weather report without one (after a position of the same station)
  Object,        // an object or an item, live or killed
  Message,       // a message, bulletin, acknowledgement or reject
  Telemetry,     // a "T#" record
  Status,        // a status text
  Hostile,       // a line that must give no position
};

struct FieldLine {
  explicit FieldLine(LineKind k) : kind(k) {}
  LineKind kind;
  std::string line;
  std::string tag;         // the record's tag, or "" where any is right; "DUPE[" matches its start
  std::string call;        // the name the row is stored under ("" where there is none)
  bool position = false;   // a position is expected (else lat and lon must be null when `kind` is Hostile)
  double lat = 0, lon = 0; // north- and east-positive degrees
  double tolerance = 0;
  std::string symbol;      // table and code
  std::string extras;      // the record's optional fields exactly, in the decoder's order
  std::string status;      // the status text expected, "" not checked
  bool pendingAltitude = false;  // the extras hold a Mic-E altitude (checked once that decoding lands)
};

class FieldCorpus {
 public:
  static constexpr const char* OwnCall = "N0CORP";  // the decoder's MyCall for this corpus

  explicit FieldCorpus(uint32_t seed) : rng_(seed) {}

  // `count` lines or a few more (a positionless report follows its position); every 20th is hostile.
  std::vector<FieldLine> Make(int count) {
    std::vector<FieldLine> out;
    out.reserve(size_t(count) + 64);
    while (int(out.size()) < count) {
      const int i = int(out.size());
      if (i % 20 == 19) {
        out.push_back(Hostile(i));
        continue;
      }
      uint32_t r = Below(1000);
      if (r >= 480 && r < 520 && i % 20 == 18) r = 0;  // a pair would take the hostile line's place
      if (r < 160) out.push_back(Plain(i));
      else if (r < 300) out.push_back(Compressed(i));
      else if (r < 400) out.push_back(MicE(i));
      else if (r < 480) out.push_back(Weather(i));
      else if (r < 520) Positionless(i, out);
      else if (r < 600) out.push_back(Object(i));
      else if (r < 800) Message(i, out);
      else if (r < 900) out.push_back(Telemetry(i));
      else out.push_back(Status(i));
    }
    return out;
  }

 private:
  uint32_t Below(uint32_t n) { return uint32_t(rng_() % n); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

  static std::string Call(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "K%dQ%c", i, char('A' + i % 26));
    return b;
  }
  static std::string Number(long v, int width) {
    char b[24];
    if (v < 0)
      std::snprintf(b, sizeof b, "-%0*ld", width - 1, -v);
    else
      std::snprintf(b, sizeof b, "%0*ld", width, v);
    return b;
  }
  static std::string Json(std::string_view s) {
    std::string o = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') o += '\\';
      o += c;
    }
    return o + "\"";
  }
  static std::string Shortest(double v) {
    char b[32];
    return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
  }
  // Printable text of up to `most` characters without the characters in `avoid`.
  std::string Text(uint32_t most, std::string_view avoid = "") {
    std::string s;
    const uint32_t n = Below(most + 1);
    while (s.size() < n) {
      const char c = char(' ' + Below(95));
      if (avoid.find(c) == std::string_view::npos) s += c;
    }
    return s;
  }
  char Letter() { return char('A' + Below(26)); }
  char Alnum() {
    const uint32_t r = Below(36);
    return r < 10 ? char('0' + r) : char('A' + r - 10);
  }
  // A symbol code that is no weather symbol (whose comment would be read as weather).
  char Code() {
    for (;;) {
      const char c = char('!' + Below(94));
      if (c != '_' && c != 'W') return c;
    }
  }
  char Table() {
    const uint32_t t = Below(4);
    return t == 0 ? '/' : t == 1 ? '\\' : t == 2 ? Letter() : char('0' + Below(10));
  }
  std::string Stamp() {
    char b[8];
    switch (Below(3)) {
      case 0: std::snprintf(b, sizeof b, "%02u%02u%02uz", 1 + Below(28), Below(24), Below(60)); break;
      case 1: std::snprintf(b, sizeof b, "%02u%02u%02u/", 1 + Below(28), Below(24), Below(60)); break;
      default: std::snprintf(b, sizeof b, "%02u%02u%02uh", Below(24), Below(60), Below(60)); break;
    }
    return b;
  }

  // A random position to the hundredth of a minute, as «ddmm.mmN» + table + «dddmm.mmW».
  struct Spot {
    int64_t latH, lonH;  // hundredths of minutes, north and east positive
    double Lat() const { return double(latH) / 6000; }
    double Lon() const { return double(lonH) / 6000; }
  };
  Spot RandomSpot() {
    return {int64_t(Below(2 * 89 * 6000)) - 89 * 6000, int64_t(Below(2 * 179 * 6000)) - 179 * 6000};
  }
  static std::string PlainText(const Spot& s, char table) {
    char b[32];
    const int64_t la = s.latH < 0 ? -s.latH : s.latH, lo = s.lonH < 0 ? -s.lonH : s.lonH;
    std::snprintf(b, sizeof b, "%02d%02d.%02d%c%c%03d%02d.%02d%c", int(la / 6000), int(la / 100 % 60),
                  int(la % 100), s.latH < 0 ? 'S' : 'N', table, int(lo / 6000), int(lo / 100 % 60),
                  int(lo % 100), s.lonH < 0 ? 'W' : 'E');
    return b;
  }
  // A plain report's payload start: one of the four position kinds.
  std::string PlainKind() {
    switch (Below(4)) {
      case 0: return "!";
      case 1: return "=";
      case 2: return "@" + Stamp();
      default: return "/" + Stamp();
    }
  }
  void PutSpot(FieldLine& f, const Spot& s, char table, char code, double tolerance = 0.0002) {
    f.position = true;
    f.lat = s.Lat();
    f.lon = s.Lon();
    f.tolerance = tolerance;
    f.symbol = {table, code};
  }
  // "/A=" and six digits (a negative height: "-" and five), and the record's field.
  std::string Altitude(long& feet) {
    feet = OneIn(8) ? -long(Below(1000)) : long(Below(60000));
    return "/A=" + Number(feet, 6);
  }

  FieldLine Plain(int i) {
    FieldLine f(LineKind::Plain);
    f.call = Call(i);
    f.tag = "Pos:";
    const Spot s = RandomSpot();
    const char table = Table(), code = Code();
    PutSpot(f, s, table, code);
    std::string ext;
    std::string rangeOrPhg;
    switch (Below(4)) {
      case 0:
        ext = Number(1 + Below(360), 3) + "/" + Number(Below(1000), 3);
        break;
      case 1: {
        const int p = int(Below(10)), h = int(Below(10)), g = int(Below(10)), d = int(Below(9));
        ext = "PHG" + std::to_string(p) + std::to_string(h) + std::to_string(g) + std::to_string(d);
        rangeOrPhg = ",\"phg\":{\"power\":" + std::to_string(p * p) + ",\"height\":" + std::to_string(10L << h) +
                     ",\"gain\":" + std::to_string(g) + ",\"directivity\":" + std::to_string(d * 45) + "}";
        break;
      }
      case 2: {
        const long miles = long(Below(10000));
        ext = "RNG" + Number(miles, 4);
        rangeOrPhg = ",\"range\":" + std::to_string(miles);
        break;
      }
      default:
        break;
    }
    std::string comment = Text(20, "/");
    if (OneIn(2)) {
      long feet;
      const std::string a = Altitude(feet);
      comment = OneIn(2) ? a + comment : comment + a;
      f.extras = ",\"altitude\":" + std::to_string(feet);
    }
    f.extras += rangeOrPhg;
    f.line = f.call + ">KELM,WIDE1-1:" + PlainKind() + PlainText(s, table) + code + ext + comment;
    return f;
  }

  static std::string Base91(uint32_t v, int digits) {
    std::string s(size_t(digits), '!');
    for (int k = digits - 1; k >= 0; --k, v /= 91) s[size_t(k)] = char(33 + v % 91);
    return s;
  }

  FieldLine Compressed(int i) {
    FieldLine f(LineKind::Compressed);
    f.call = Call(i);
    f.tag = "Pos:";
    const double lat = -89.9 + double(Below(1798000)) / 10000, lon = -179.9 + double(Below(3598000)) / 10000;
    const uint32_t t = Below(4);
    const char table = t == 0 ? '/' : t == 1 ? '\\' : t == 2 ? Letter() : char('a' + Below(10));
    const char code = Code();
    f.position = true;
    f.lat = lat;
    f.lon = lon;
    f.tolerance = 0.0002;  // all four digits of each coordinate, rounded to the row's hundredths of a minute
    f.symbol = {table >= 'a' && table <= 'j' ? char(table - 49) : table, code};
    std::string cst;
    switch (Below(4)) {
      case 0:  // course and speed, from an RMC fix or another source than GGA
        cst = {char(33 + Below(90)), char(33 + Below(91)), char(33 + (Below(2) ? 24 : 0) + Below(8))};
        break;
      case 1: {  // radio range behind "{"
        const uint32_t sv = Below(91);
        cst = {'{', char(33 + sv), char(33 + Below(8))};
        f.extras = ",\"range\":" + std::to_string(std::lround(2 * std::pow(1.08, double(sv))));
        break;
      }
      case 2: {  // the altitude of a GGA fix: 1.002^(c x 91 + s) feet
        const uint32_t x = Below(6900);
        cst = {char(33 + x / 91), char(33 + x % 91), char(33 + 16 + (Below(2) ? 32 : 0) + Below(8))};
        f.extras = ",\"altitude\":" + std::to_string(std::lround(std::pow(1.002, double(x))));
        break;
      }
      default:  // none
        cst = "  ";
        cst += char(33 + Below(8));
        break;
    }
    const std::string body = std::string(1, table) + Base91(uint32_t(std::floor(380926 * (90 - lat))), 4) +
                             Base91(uint32_t(std::floor(190463 * (180 + lon))), 4) + code + cst + Text(20);
    f.line = f.call + ">KELM,WIDE1-1:" + PlainKind() + body;
    return f;
  }

  // Mic-E: the latitude digits and flags ride in the destination, longitude, speed and course in
  // the payload's first bytes as values + 28, the altitude in the status text.
  FieldLine MicE(int i) {
    FieldLine f(LineKind::MicE);
    f.call = Call(i);  // (its tag is "New:" while a status text is filed with the position)
    const Spot s = RandomSpot();
    const char code = Code();
    const char table = Below(2) ? '/' : '\\';
    PutSpot(f, s, table, code);
    const int64_t la = s.latH < 0 ? -s.latH : s.latH, lo = s.lonH < 0 ? -s.lonH : s.lonH;
    const int latDigits[6] = {int(la / 6000 / 10), int(la / 6000 % 10), int(la / 100 % 60 / 10),
                              int(la / 100 % 60 % 10), int(la % 100 / 10), int(la % 100 % 10)};
    const int deg = int(lo / 6000), minutes = int(lo / 100 % 60), hundredths = int(lo % 100);
    // Message bits: a standard message other than the emergency (three digits).
    int bits;
    do bits = int(Below(8)); while (bits == 7);
    const bool offset100 = deg < 10 || deg >= 100;
    std::string dest;
    for (int k = 0; k < 6; ++k) {
      bool digit;  // a plain digit: message bit set, south, no offset, east
      if (k < 3) digit = (bits >> (2 - k)) & 1;
      else if (k == 3) digit = s.latH < 0;
      else if (k == 4) digit = !offset100;
      else digit = s.lonH >= 0;
      dest += char((digit ? '0' : 'P') + latDigits[k]);
    }
    int d;
    if (deg < 10) d = deg + 118;
    else if (deg < 100) d = deg + 28;
    else if (deg < 110) d = deg + 8;
    else d = deg - 72;
    const int m = minutes < 10 ? minutes + 88 : minutes + 28;
    const int course = int(Below(360)), speed = int(Below(800));
    std::string payload = "`";
    payload += char(d);
    payload += char(m);
    payload += char(hundredths + 28);
    payload += char(speed / 10 + 28);
    payload += char((speed % 10) * 10 + course / 100 + 28);
    payload += char(course % 100 + 28);
    payload += code;
    payload += table;
    // The altitude: three base-91 digits and "}", metres above -10,000 m.
    const long metres = long(Below(9000)) - 100;
    const std::string comment = Text(20, "}'`");
    payload += Base91(uint32_t(metres + 10000), 3) + "}" + comment;
    f.extras = ",\"altitude\":" + std::to_string(std::lround(double(metres) * 3.28084));
    f.pendingAltitude = true;
    f.line = f.call + ">" + dest + ",WIDE1-1:" + payload;
    return f;
  }

  // The weather fields after «ddd/sss», each reported or not; the record's members in order.
  struct WeatherText {
    std::string text, members;
  };
  WeatherText WeatherFields(bool positionless) {
    WeatherText w;
    auto member = [&](const char* name, long v) {
      w.members += (w.members.empty() ? "\"" : ",\"") + std::string(name) + "\":" + std::to_string(v);
    };
    auto field = [&](char letter, int width, long lo, long hi, const char* name) {
      const long v = lo + long(Below(uint32_t(hi - lo + 1)));
      const bool reported = !OneIn(5);
      w.text += letter;
      if (reported) {
        w.text += Number(letter == 'h' && v == 100 ? 0 : v, width);
        member(name, v);
      } else {
        w.text += std::string(size_t(width), '.');
      }
    };
    const long dir = long(Below(361)), speed = long(Below(200));
    const bool wind = !OneIn(6);
    if (positionless) {
      w.text = wind ? "c" + Number(dir, 3) + "s" + Number(speed, 3) : "c...s...";
    } else {
      w.text = wind ? Number(dir, 3) + "/" + Number(speed, 3) : ".../...";
    }
    if (wind) {
      member("wind_direction", dir);
      member("wind_speed", speed);
    }
    field('g', 3, 0, 250, "wind_gust");
    field('t', 3, -60, 130, "temperature");
    if (Below(2)) field('r', 3, 0, 999, "rain_hour");
    if (Below(2)) field('p', 3, 0, 999, "rain_day");
    if (Below(2)) field('P', 3, 0, 999, "rain_midnight");
    if (Below(2)) field('h', 2, 1, 100, "humidity");
    if (Below(2)) field('b', 5, 9000, 10800, "pressure");
    return w;
  }

  FieldLine Weather(int i) {
    FieldLine f(LineKind::Weather);
    f.call = Call(i);
    f.tag = "Pos:";
    const Spot s = RandomSpot();
    PutSpot(f, s, '/', '_');
    const WeatherText w = WeatherFields(false);
    if (!w.members.empty()) f.extras = ",\"weather\":{" + w.members + "}";
    f.line = f.call + ">KELM,WIDE1-1:" + (Below(2) ? "!" : "@" + Stamp()) + PlainText(s, '/') + "_" + w.text +
             (OneIn(3) ? "wRSW" : "");
    return f;
  }

  void Positionless(int i, std::vector<FieldLine>& out) {
    FieldLine p = Plain(i);
    out.push_back(p);
    FieldLine f(LineKind::Positionless);
    f.call = p.call;
    f.tag = "WX:";
    // The station keeps its position; its symbol becomes the weather symbol.
    f.position = true;
    f.lat = p.lat;
    f.lon = p.lon;
    f.tolerance = p.tolerance;
    f.symbol = {p.symbol[0], '_'};
    const WeatherText w = WeatherFields(true);
    if (!w.members.empty()) f.extras = ",\"weather\":{" + w.members + "}";
    char stamp[9];
    std::snprintf(stamp, sizeof stamp, "%02u%02u%02u%02u", 1 + Below(12), 1 + Below(28), Below(24), Below(60));
    f.line = p.call + ">KELM,WIDE1-1:_" + stamp + w.text;
    out.push_back(f);
  }

  FieldLine Object(int i) {
    FieldLine f(LineKind::Object);
    const bool item = OneIn(3), killed = OneIn(4);
    char name[16];
    std::snprintf(name, sizeof name, item ? "IT%d" : "OB%d", i);
    f.call = name;
    f.tag = "Pos:";
    const Spot s = RandomSpot();
    const char table = Table(), code = Code();
    PutSpot(f, s, table, code);
    const std::string body = PlainText(s, table) + code + Text(20);
    if (item)
      f.line = Call(i) + ">KELM,WIDE1-1:)" + name + (killed ? "_" : "!") + body;
    else
      f.line = Call(i) + ">KELM,WIDE1-1:;" + (f.call + "         ").substr(0, 9) + (killed ? "_" : "*") + Stamp() + body;
    f.extras = std::string(",\"") + (item ? "item" : "object") + "\":{\"name\":" + Json(f.call) +
               ",\"killed\":" + (killed ? "true" : "false") + "}";
    return f;
  }

  // A message number: 1 to 5 letters or digits.
  std::string MessageNumber() {
    std::string n;
    const uint32_t len = 1 + Below(5);
    for (uint32_t k = 0; k < len; ++k) n += OneIn(3) ? Alnum() : char('0' + Below(10));
    return n;
  }
  // Text that is neither an answer nor a query and holds no "{" or "}".
  std::string MessageText() {
    for (;;) {
      std::string t = Text(60, "{}|~");
      std::string head = t.substr(0, 3);
      for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (head != "ack" && head != "rej" && head.rfind("?k", 0) != 0) return t;
    }
  }

  // The lines on the station's message page, as the decoder runs with PrinterLogMask 2: a message
  // to the own call first removes the oldest line when the page holds more than 20, and the page
  // takes at most 39. Only a message the page took is remembered for the repeat test.
  int pageLines_ = 0;
  bool PageTakes(bool exact) {
    if (exact && pageLines_ > 20) --pageLines_;
    if (pageLines_ >= 39) return false;
    ++pageLines_;
    return true;
  }
  struct Sent {
    std::string line, extras, call;
    bool stored;
    int at;  // its place in the corpus
  };
  std::vector<Sent> repeatable_;  // messages to the station that may be heard again
  int variants_ = 0;              // numbers given to the same text with another number

  void Message(int i, std::vector<FieldLine>& out) {
    FieldLine f(LineKind::Message);
    f.tag = "Msg:";
    const uint32_t r = Below(100);
    // A repeat of a message to the station: "DUPE[" when its first copy was stored and is still
    // within the 30 minutes (163 lines of 11 s), else a new message.
    if (r < 15 && !repeatable_.empty()) {
      // Mostly one of the latest (a retry), else any (perhaps past the window).
      const uint32_t n = uint32_t(repeatable_.size());
      Sent& s = repeatable_[OneIn(3) ? Below(n) : n - 1 - Below(std::min(n, 6u))];
      f.line = s.line;
      f.call = s.call;
      f.extras = s.extras;
      const bool within = (int(out.size()) - s.at) * 11 < 30 * 60;
      if (s.stored && within) {
        f.tag = "DUPE[";
        if (pageLines_ > 20) --pageLines_;
      } else {
        s.stored = PageTakes(true);
      }
      s.at = int(out.size());
      out.push_back(f);
      return;
    }
    // Another station, or another number, with the same text: a new message.
    if (r < 20 && !repeatable_.empty()) {
      const Sent s = repeatable_.back();
      const size_t brace = s.line.rfind('{');
      if (brace != std::string::npos && s.line.find('}', brace) == std::string::npos) {
        const bool otherSender = Below(2);
        const std::string was = s.line.substr(brace + 1);
        std::string number;  // a number no copy of this text had before
        do number = "V" + Number(variants_++ % 10000, 4); while (number == was);
        f.call = otherSender ? Call(i) : s.call;
        f.line = otherSender ? f.call + s.line.substr(s.line.find('>')) : s.line.substr(0, brace + 1) + number;
        f.extras = s.extras;
        if (!otherSender) {
          const std::string key = "\"number\":" + Json(was);
          f.extras.replace(f.extras.rfind(key), key.size(), "\"number\":" + Json(number));
        }
        repeatable_.push_back({f.line, f.extras, f.call, PageTakes(true), int(out.size())});
        out.push_back(f);
        return;
      }
    }
    f.call = Call(i);
    std::string to;
    const uint32_t a = Below(10);
    if (a < 3) to = OwnCall;
    else if (a == 3) to = std::string("BLN") + Alnum();
    else if (a == 4) to = "CQ";
    else if (a == 5) to = "NWS-WARN";
    else to = Call(int(Below(90000)) + 10000);
    std::string said, fields;
    const uint32_t form = Below(10);
    if (form == 0) {
      const std::string n = MessageNumber();
      said = "ack" + n;
      fields = ",\"ack\":" + Json(n);
    } else if (form == 1) {
      const std::string n = MessageNumber();
      said = "rej" + n;
      fields = ",\"rej\":" + Json(n);
    } else {
      const std::string t = MessageText();
      said = t;
      fields = ",\"text\":" + Json(t);
      if (form >= 4) {
        const std::string n = MessageNumber();
        said += "{" + n;
        fields += ",\"number\":" + Json(n);
        if (form >= 7) {  // the reply form, with or without the number it acknowledges
          said += "}";
          if (form >= 8) {
            const std::string aa = MessageNumber();
            said += aa;
            fields += ",\"ack\":" + Json(aa);
          }
        }
      }
    }
    f.line = f.call + ">KELM,WIDE1-1::" + (to + "         ").substr(0, 9) + ":" + said;
    f.extras = ",\"message\":{\"to\":" + Json(to) + fields + "}";
    const bool answer = form <= 1;
    const bool toPage = !answer && (to == OwnCall || to == "CQ");
    if (toPage) {
      const bool stored = PageTakes(to == OwnCall);
      if (to == OwnCall) repeatable_.push_back({f.line, f.extras, f.call, stored, int(out.size())});
    }
    out.push_back(f);
  }

  FieldLine Telemetry(int i) {
    FieldLine f(LineKind::Telemetry);
    f.call = Call(i);
    f.tag = "New:";
    std::string seq;
    switch (Below(3)) {
      case 0: seq = Number(Below(1000), 3); break;
      case 1: seq = std::to_string(Below(100000)); break;
      default: seq = "MIC"; break;
    }
    std::string text = "T#" + seq, values;
    const int count = OneIn(6) ? int(Below(5)) + 1 : 5;
    for (int k = 0; k < count; ++k) {
      text += ',';
      if (k) values += ',';
      const uint32_t how = Below(10);
      if (how == 0) {  // a field that is no number
        text += OneIn(2) ? "---" : "";
        values += "null";
      } else if (how <= 2) {  // quarters are exact in any reader
        const double v = double(Below(4000)) / 4;
        text += Shortest(v);
        values += Shortest(v);
      } else {
        const long v = long(Below(256));
        text += how <= 5 ? Number(v, 3) : std::to_string(v);
        values += std::to_string(v);
      }
    }
    std::string bits;
    if (count == 5 && !OneIn(5)) {
      for (int k = 0; k < 8; ++k) bits += char('0' + Below(2));
      text += "," + bits;
    }
    f.line = f.call + ">KELM,WIDE1-1:" + text;
    f.status = text;
    f.extras = ",\"telemetry\":{\"sequence\":" + Json(seq) + ",\"values\":[" + values + "]" +
               (bits.empty() ? "" : ",\"bits\":" + Json(bits)) + "}";
    return f;
  }

  FieldLine Status(int i) {
    FieldLine f(LineKind::Status);
    f.call = Call(i);
    f.tag = "New:";
    f.status = ">" + Text(40, "|~!");  // (a "!" could start a position after a preamble)
    while (!f.status.empty() && f.status.back() == ' ') f.status.pop_back();
    if (f.status.size() < 3) f.status += "net";
    f.line = f.call + ">KELM,WIDE1-1:" + f.status;
    return f;
  }

  // Lines that must give no position: positions that are no positions (a comma or a letter among
  // the minutes, a latitude of 98, a longitude of 240, no symbol table character, a text after a
  // time stamp that only looks compressed), cut and garbled reports, escape sequences.
  FieldLine Hostile(int i) {
    FieldLine f(LineKind::Hostile);
    f.call = Call(i);
    const std::string head = f.call + ">KELM,WIDE1-1:";
    switch (Below(10)) {
      case 0: f.line = head + "!0250,54S\\07201.75W-"; break;
      case 1: f.line = head + "!49O3.50N/07201.75W-"; break;
      case 2: f.line = head + "!9803.50N/07201.75W-"; break;
      case 3: f.line = head + "=4903.50N/24001.75W>"; break;
      case 4: f.line = head + "!4903.50N" + char(' ' + Below(2)) + "07201.75W-"; break;
      case 5: f.line = head + "/111959zNEW SOFTWARE RELEASED " + Text(10); break;
      case 6: f.line = head + "!4903.5"; break;
      case 7: f.line = head + "!\x1b[2J\x1b]0;x\x07" + Text(20); break;
      case 8: f.line = head + "@" + Stamp() + "4903.50N/072"; break;
      default: {
        std::string junk;
        while (junk.size() < 40) {
          const char c = char(1 + Below(255));
          if (c != '\n' && c != '\r') junk += c;
        }
        f.line = head + "!" + junk;
        break;
      }
    }
    return f;
  }

  std::mt19937 rng_;
};

}  // namespace kelm::testing
