// The batch decoder (see batch_decode.h).
#include "decode/batch_decode.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/settings_by_name.h"
#include "core/state.h"
#include "decode/line_clock.h"
#include "decode/positions.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"
#include "text/text.h"

namespace kelm {

namespace {

struct Options {
  std::vector<std::pair<std::string, std::string>> sets;
  double epoch = -1;  // -1: now
  double step = 0;
  unsigned long long seed = 1;
  std::string file = "-";
};

// Reads «YYYY-MM-DDTHH:MM:SSZ» as seconds since the epoch.
bool ParseUtc(const std::string& s, double& epoch) {
  int y, mo, d, h, mi, se;
  char z = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &z) != 7 || z != 'Z' ||
      s.size() != 20)
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60 || y < 1970) return false;
  std::tm tm{};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = se;
  epoch = double(timegm(&tm));
  return true;
}

bool ParseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// Reads the options; "" or an error message.
std::string ParseOptions(int argc, char** argv, Options& o) {
  bool haveFile = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& v) {
      const size_t eq = a.find('=');
      if (eq != std::string::npos && a.rfind("--", 0) == 0 && a.find('=') < a.size()) {
        v = a.substr(eq + 1);
        return true;
      }
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    const std::string opt = a.substr(0, a.find('='));
    std::string v;
    if (opt == "--set") {
      if (a.find('=') == std::string::npos) {
        if (i + 1 >= argc) return "--set needs NAME=VALUE";
        v = argv[++i];
      } else {
        v = a.substr(a.find('=') + 1);
      }
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) return "--set needs NAME=VALUE, not \"" + v + "\"";
      o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (opt == "--time") {
      if (!value(v) || !ParseUtc(v, o.epoch)) return "--time needs YYYY-MM-DDTHH:MM:SSZ";
    } else if (opt == "--step") {
      if (!value(v) || !ParseNumber(v, o.step) || o.step < 0) return "--step needs a number of seconds";
    } else if (opt == "--seed") {
      double s = 0;
      if (!value(v) || !ParseNumber(v, s) || s < 0 || s != std::floor(s))
        return "--seed needs a whole number";
      o.seed = static_cast<unsigned long long>(s);
    } else if (a == "-" || a.rfind("-", 0) != 0) {
      if (haveFile) return "only one FILE may be given";
      o.file = a;
      haveFile = true;
    } else {
      return "unknown option " + a;
    }
  }
  return "";
}

void AppendNumber(std::string& out, double x) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 6);
  out.append(buf, r.ptr);
}

void AppendInt(std::string& out, long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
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
  const std::string_view row = stored ? d.StationLine[size_t(st)].Trimmed() : std::string_view();
  out.append(",\"call\":");
  if (stored)
    AppendJsonString(out, text::RTrim(text::LeftView(row, 9)));
  else
    out.append("null", 4);
  out.append(",\"row\":");
  if (stored)
    AppendJsonString(out, row);
  else
    out.append("null", 4);
  const RowPosition p = stored ? RowLatLon(d.StationLine[size_t(st)].View()) : RowPosition{};
  const bool position = stored && !(p.lat == 0 && p.lon == 0) && std::isfinite(p.lat) && std::isfinite(p.lon);
  out.append(",\"lat\":");
  if (position)
    AppendNumber(out, p.lat);
  else
    out.append("null", 4);
  out.append(",\"lon\":");
  if (position)
    AppendNumber(out, p.lon == 0 ? 0.0 : -double(p.lon));  // east-positive
  else
    out.append("null", 4);
  out.append(",\"symbol\":");
  if (position)
    AppendJsonString(out, std::string{p.table, p.code});
  else
    out.append("null", 4);
  // Course and speed from a «ccc/sss» extension right after the symbol.
  const std::string_view ext = stored ? d.StationLine[size_t(st)].Mid(ColComment, 7) : std::string_view();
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
  if (k >= 0 && k <= d.StatusTop)
    AppendJsonString(out, d.StatusLines[size_t(k)].Trimmed().substr(
                              std::min<size_t>(17, d.StatusLines[size_t(k)].Trimmed().size())));
  else
    out.append("null", 4);
  out += "}\n";
}

// The receive step's own clean-up of a line read from the TNC: leading control characters go
// (code 2 stays), line feeds go wherever they stand, and a log's CR before the LF goes.
void CleanLikeTheLineReader(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t cut = 0;
  while (cut < line.size() && static_cast<unsigned char>(line[cut]) < 32 && line[cut] != 2) ++cut;
  line.erase(0, cut);
  if (line.find('\n') != std::string::npos)
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f && f != stdin) std::fclose(f);
  }
};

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

int RunBatchDecode(int argc, char** argv) {
  return RunBatchDecode(argc, argv, stdout, stderr);
}

int RunBatchDecode(int argc, char** argv, std::FILE* out, std::FILE* err) {
  Options o;
  const std::string problem = ParseOptions(argc, argv, o);
  if (!problem.empty()) {
    std::fprintf(err, "kelm --decode: %s\n", problem.c_str());
    return 2;
  }
  std::unique_ptr<std::FILE, FileCloser> in(o.file == "-" ? stdin : std::fopen(o.file.c_str(), "rb"));
  if (!in) {
    std::fprintf(err, "kelm --decode: cannot read %s: %s\n", o.file.c_str(), std::strerror(errno));
    return 2;
  }

  ResetStation();
  G.set.BeepsOff = true;         // no speaker
  G.set.StreetOutputOn = false;  // no export files
  G.rt.ScreenDozing = true;      // no screen: nothing is drawn, a connect message is decoded as a line
  for (const auto& [name, value] : o.sets)
    if (!SetSettingByName(name, value)) {
      std::fprintf(err, "kelm --decode: cannot set %s to \"%s\"\n", name.c_str(), value.c_str());
      return 2;
    }
  const double start =
      o.epoch >= 0
          ? o.epoch
          : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const int offset = G.set.ClockIsZulu ? 0 : int(std::lround(G.set.TimeZone * 3600));
  auto backend = std::make_unique<platform::VirtualBackend>(start, offset);
  platform::VirtualBackend* vb = backend.get();
  vb->tonesTakeTime = false;
  auto previous = platform::InstallPlatform(std::move(backend));
  const double oldOffset = platform::ClockOffset();
  platform::SetClockOffset(0);
  platform::SeedRandom(o.seed);

  ReadLineClock();
  StationRow& own = G.dec.StationLine[0];
  own = text::Pad(text::UCase(G.set.MyCall), 9);
  own.SetMid(ColMark, " @");
  own.SetMid(ColTime, ZuluStamp());
  own.SetMid(ColPosition, NoPosition);
  own.Set(ColSymbol, '/');

  std::string buffer, line;
  buffer.reserve(1 << 17);
  char* raw = nullptr;
  size_t cap = 0;
  long n = 0;
  int status = 0;
  for (;;) {
    const ssize_t got = getline(&raw, &cap, in.get());
    if (got < 0) break;
    line.assign(raw, size_t(got));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    CleanLikeTheLineReader(line);
    ++n;
    if (o.step > 0) vb->Advance(o.step);
    HandOnRxLine(line);
    vb->tones.clear();
    AppendResult(buffer, n);
    if (buffer.size() >= (1 << 16)) {
      if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) status = 1;
      buffer.clear();
      if (status) break;
    }
  }
  if (std::ferror(in.get())) {
    std::fprintf(err, "kelm --decode: error reading %s: %s\n", o.file.c_str(), std::strerror(errno));
    status = 2;
  }
  std::free(raw);
  if (!status && std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) status = 1;
  if (std::fflush(out) != 0) status = status ? status : 1;
  if (status == 1) std::fprintf(err, "kelm --decode: cannot write the output\n");

  platform::InstallPlatform(std::move(previous));
  platform::SetClockOffset(oldOffset);
  return status;
}

}  // namespace kelm
