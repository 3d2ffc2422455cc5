// The page of one station (see station_page.h). Each line is a label in the first 12 columns and
// its value; a value too long for one line goes on in a second one. The lines that have nothing to
// say are left out, and the last packets fill the rows that are left above the status lines.
#include "pages/station_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_history.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "map/map_state.h"
#include "map/range_rings.h"
#include "map/symbol_chart.h"
#include "pages/page_state.h"
#include "pages/telemetry_page.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

constexpr int LabelWidth = 12;
constexpr int PageWidth = 80;
constexpr char Degree[] = "\xF8";  // the PC character set's degree sign
constexpr float MphPerKnot = 1.1508f, KmhPerKnot = 1.852f;

bool Metric() {
  return G.set.MetricOn;
}

// The whole number of the digits `s` holds, none when it holds anything else.
std::optional<long> Whole(std::string_view s) {
  if (s.empty()) return std::nullopt;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string Number(double v, int decimals = 0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// "hh:mm:ss" of `epoch` in local time, with the day of the month before it when that is not today.
std::string LocalClockText(double epoch) {
  const platform::CivilTime t = platform::CivilFromEpoch(epoch + platform::Platform().LocalOffsetSeconds(epoch));
  const platform::CivilTime today = platform::LocalNow();
  char buf[32];
  if (t.day != today.day || t.month != today.month)
    std::snprintf(buf, sizeof buf, "%02d-%02d %02d:%02d", t.month % 100, t.day % 100, t.hour % 100, t.minute % 100);
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

// "3 min ago", "5 h 12 min ago", "2 days ago".
std::string AgoText(double seconds) {
  if (seconds < 0) seconds = 0;
  const long minutes = long(seconds / 60);
  if (minutes < 1) return "just now";
  if (minutes < 60) return std::to_string(minutes) + " min ago";
  if (minutes < 48 * 60) return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min ago";
  return std::to_string(minutes / (24 * 60)) + " days ago";
}

// The lines of the page as they are gathered.
class Lines {
 public:
  explicit Lines(int rows) : rows_(rows) {}
  // `label` and `value`, the value wrapped at blanks onto up to two more lines when it is long.
  void Add(std::string_view label, std::string value) {
    if (value.empty()) return;
    std::string lead = text::Pad(label, LabelWidth);
    for (int part = 0; part < 3 && !value.empty(); ++part) {
      const int room = PageWidth - LabelWidth;
      std::string now = value;
      // (A text covers as many cells as it has bytes: widths are counted in bytes.)
      if (int(value.size()) > room) {
        const size_t cut = value.rfind(' ', size_t(room));
        now = cut == std::string::npos || cut < size_t(room / 2) ? std::string(text::CutAtCharacter(value, room))
                                                                 : value.substr(0, cut);
      }
      value = text::Trim(value.substr(now.size()));
      Push(lead + text::RTrim(now));
      lead = std::string(LabelWidth, ' ');
    }
  }
  void Push(std::string line) {
    if (int(out_.size()) < rows_) out_.emplace_back(text::CutAtCharacter(line, PageWidth));
  }
  int Left() const { return rows_ - int(out_.size()); }
  size_t Size() const { return out_.size(); }
  std::vector<std::string> Take() { return std::move(out_); }

 private:
  int rows_;
  std::vector<std::string> out_;
};

// The weather of a row whose tail (from column 38) is a weather report, in words; `end` is where
// its fields end (the comment follows).
std::string WeatherText(std::string_view w, size_t& end) {
  std::vector<std::string> parts;
  size_t at = 0;
  if (w.size() >= 7 && w[3] == '/') {
    const auto dir = Whole(w.substr(0, 3)), speed = Whole(w.substr(4, 3));
    if (dir && speed)
      parts.push_back("wind " + Number(double(*dir)) + Degree + " " +
                      (Metric() ? Number(double(*speed) * 1.609) + " km/h" : Number(double(*speed)) + " mph"));
    at = 7;
  }
  while (at < w.size()) {
    const char k = w[at];
    if (k == '.') {
      ++at;
      continue;
    }
    size_t width = 3;
    if (k == 'h') width = 2;
    else if (k == 'b') width = 5;
    else if (!(k == 'g' || k == 't' || k == 'r' || k == 'p' || k == 'P' || k == 'L' || k == 'l' || k == 's' || k == '#'))
      break;
    if (at + 1 + width > w.size()) break;
    const std::string_view field = w.substr(at + 1, width);
    std::optional<long> v = Whole(field);
    if (k == 't' && !v && field[0] == '-') {  // a temperature below zero
      if (const auto m = Whole(field.substr(1))) v = -*m;
    }
    at += 1 + width;
    if (!v) continue;
    const double x = double(*v);
    switch (k) {
      case 'g':
        parts.push_back("gust " + (Metric() ? Number(x * 1.609) + " km/h" : Number(x) + " mph"));
        break;
      case 't':
        parts.push_back(Metric() ? Number((x - 32) * 5 / 9) + Degree + "C" : Number(x) + Degree + "F");
        break;
      case 'r':
        parts.push_back("rain " + (Metric() ? Number(x * 0.254, 1) + " mm" : Number(x / 100, 2) + " in") + " last hour");
        break;
      case 'p':
        parts.push_back((Metric() ? Number(x * 0.254, 1) + " mm" : Number(x / 100, 2) + " in") + " last 24 h");
        break;
      case 'P':
        parts.push_back((Metric() ? Number(x * 0.254, 1) + " mm" : Number(x / 100, 2) + " in") + " since midnight");
        break;
      case 'h':
        parts.push_back("humidity " + Number(*v == 0 ? 100 : x) + "%");
        break;
      case 'b':
        parts.push_back("pressure " + Number(x / 10, 1) + " hPa");
        break;
      case 'L':
      case 'l':
        parts.push_back("light " + Number(k == 'l' ? x + 1000 : x) + " W/m2");
        break;
      case 's':
        parts.push_back("snow " + Number(x / 10, 1) + " in");
        break;
      default:
        break;
    }
  }
  end = at;
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// The power-height-gain «PHGphgd» or radio range «RNGrrrr» of a row's tail, in words.
std::string PhgText(std::string_view tail) {
  if (tail.size() < 7) return "";
  const std::string_view head = tail.substr(0, 3), digits = tail.substr(3, 4);
  if ((head == "RNG" || head == "Rng") && Whole(digits))
    return "radio range " + (Metric() ? Number(double(*Whole(digits)) * 1.609) + " km" : Number(double(*Whole(digits))) + " mi");
  if (head != "PHG" || !Whole(digits)) return "";
  const int p = digits[0] - '0', h = digits[1] - '0', g = digits[2] - '0', d = digits[3] - '0';
  const long feet = 10L << h;
  return Number(p * p) + " W, antenna " + (Metric() ? Number(double(feet) * 0.3048) + " m" : Number(double(feet)) + " ft") +
         " above average terrain, " + Number(g) + " dB gain, " +
         (d == 0 ? std::string("omnidirectional") : "beam towards " + Number(d * 45) + Degree);
}

// The digipeaters a packet came through (the last one marked as having repeated it is the one
// heard), "" for a packet heard directly.
std::string HeardThrough(std::string_view line) {
  const size_t gt = line.find('>'), colon = line.find(':');
  if (gt == std::string_view::npos || colon == std::string_view::npos || colon < gt) return "";
  const std::string_view path = line.substr(gt + 1, colon - gt - 1);
  std::string last;
  size_t at = path.find(',');  // the destination comes first
  while (at != std::string_view::npos) {
    const size_t next = path.find(',', at + 1);
    std::string_view digi = path.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    if (!digi.empty() && digi.back() == '*') last = std::string(digi.substr(0, digi.size() - 1));
    at = next;
  }
  return last;
}

// The path of a monitor line: what stands between the source's ">" and the ":".
std::string PathOf(std::string_view line) {
  const size_t gt = line.find('>'), colon = line.find(':');
  if (gt == std::string_view::npos || colon == std::string_view::npos || colon < gt) return "";
  return std::string(line.substr(gt + 1, colon - gt - 1));
}

// The source call of a monitor line.
std::string SourceOf(std::string_view line) {
  const size_t gt = line.find('>');
  return gt == std::string_view::npos ? "" : std::string(line.substr(0, gt));
}

// The row's text from the comment column on. A row holds 80 columns, so a longer report's tail is
// cut at the row's end: it is taken whole from the packet it came in when that holds the row's
// tail as it stands (an uncompressed position or weather report does).
std::string WholeTail(const StationRow& row, const HeardHistory* heard) {
  std::string tail = text::RTrim(row.Mid(ColComment));
  if (heard == nullptr || tail.empty() || text::RTrim(row.View()).size() < row.c.size()) return tail;
  for (int k = 0; k < heard->kept; ++k) {
    const std::string& line = heard->Newest(k).line;
    const size_t colon = line.find(':');
    const size_t at = colon == std::string::npos ? colon : line.find(tail, colon);
    if (at == std::string::npos) continue;
    std::string whole = line.substr(at);
    while (!whole.empty() && (whole.back() == '\r' || whole.back() == '\n' || whole.back() == ' ')) whole.pop_back();
    return whole;
  }
  return tail;
}

// A Mic-E report's row carries «/kind/Mn/message» (or «/kind/Cn/Custom  n») after its course and
// speed: «kind Mn: message», taken off the front of `comment`; "" when the comment does not
// start so.
std::string MicEText(std::string& comment) {
  const size_t k = comment.size() > 1 && comment[0] == '/' ? comment.find('/', 1) : std::string::npos;
  if (k == std::string::npos || k + 4 > comment.size() || (comment[k + 1] != 'M' && comment[k + 1] != 'C') ||
      comment[k + 2] < '0' || comment[k + 2] > '7' || comment[k + 3] != '/')
    return "";
  const size_t end = std::min(comment.size(), k + 4 + 10);  // the message takes 10 columns
  std::string message = text::Trim(comment.substr(k + 4, end - k - 4));
  while (!message.empty() && message.back() == '.') message.pop_back();
  const std::string out = comment.substr(1, k - 1) + " " + comment.substr(k + 1, 2) + (message.empty() ? "" : ": " + message);
  comment.erase(0, end);
  return out;
}

}  // namespace

StationPageText StationPageLines(int index, int rows, int firstPacket) {
  Lines lines(rows);
  const auto& d = G.dec;
  if (index < 0 || index > std::min(d.StationTop, MaxStationTop)) return {};
  const StationRow& row = d.StationLine[size_t(index)];
  const std::string call9(row.Mid(1, 9));
  const HeardHistory* heard = HeardHistoryOf(call9);
  const RowPosition p = RowLatLon(row.View());
  const char kind = row.At(ColKind), table = row.At(ColTable), code = row.At(ColSymbol);
  const std::string tail = WholeTail(row, heard);
  const double now = platform::EpochNow();

  // The title: the call, what it is, and the way back.
  std::string what;
  if (index == 0) what = "this station";
  if (kind == '*' || kind == '+' || kind == '-' || kind == '_') {
    what = (kind == '-' || kind == '_') ? "object, killed" : "object";
    if (heard && heard->kept > 0) what += ", sent by " + platform::VisibleControls(SourceOf(heard->Newest(0).line));
  }
  if (!G.map.SymbolNamesLoaded) ReadSymbolNames();
  std::string symbol = SymbolNameOf(table, code);
  if (!symbol.empty()) symbol = text::Trim(symbol) + " ";
  lines.Push(text::Pad(" " + text::RTrim(call9) + "  " + symbol + "(" + std::string{table, code} + ")" +
                           (what.empty() ? "" : "  " + what),
                       66) +
             "Esc: go back");

  // Position, and how far it is.
  if (row.Mid(ColPosition, 18) == NoPosition || (p.lat == 0 && p.lon == 0)) {
    lines.Add(" Position", "none reported");
  } else {
    std::string pos = std::string(row.Mid(ColPosition, 8)) + " " + std::string(row.Mid(28, 9));
    const RowPosition own = RowLatLon(d.StationLine[0].View());
    if (index != 0 && !d.OwnPositionUnset && !(own.lat == 0 && own.lon == 0)) {
      const float dist = GreatCircle(own.lat, own.lon, p.lat, p.lon).rangeNm * (Metric() ? 1.8516f : MphPerKnot);
      const float bearing = TrueBearing(own.lat, own.lon, p.lat, p.lon);
      pos += ", " + Number(dist, dist < 100 ? 1 : 0) + (Metric() ? " km at " : " mi at ") +
             DigitsText(std::fmod(std::nearbyint(bearing), 360.0f), 3) + Degree;
    }
    if (heard) pos += ", heard " + AgoText(now - heard->lastHeard);
    lines.Add(" Position", pos);
  }

  // Course, speed, altitude (a weather report's «ddd/sss» is its wind, not a course).
  const bool weather = code == '_';
  std::string moving;
  if (!weather && tail.size() >= 7 && tail[3] == '/' && Whole(tail.substr(0, 3)) && Whole(tail.substr(4, 3))) {
    const long course = *Whole(tail.substr(0, 3)), knots = *Whole(tail.substr(4, 3));
    if (course > 0 || knots > 0)
      moving = Number(double(course)) + Degree + " at " + Number(double(knots)) + " knots (" +
               (Metric() ? Number(double(knots) * KmhPerKnot) + " km/h)" : Number(double(knots) * MphPerKnot) + " mph)");
  }
  if (const size_t a = tail.find("/A="); a != std::string::npos && a + 9 <= tail.size())
    if (const auto feet = Whole(std::string_view(tail).substr(a + 3, 6)))
      moving += (moving.empty() ? "" : ", ") + std::string("altitude ") +
                (Metric() ? Number(double(*feet) * 0.3048) + " m" : Number(double(*feet)) + " ft");
  lines.Add(" Course", moving);
  lines.Add(" Station", PhgText(tail));

  // Weather, telemetry, status and the comment.
  size_t weatherEnd = 0;
  if (weather) lines.Add(" Weather", WeatherText(tail, weatherEnd));
  lines.Add(" Telemetry", TelemetryReadout(call9));
  // (A telemetry record filed as the station's last text is shown as telemetry above.)
  if (const int k = FindStatusLine(call9); k >= 0 && text::MidView(d.StatusLines[size_t(k)].View(), 18, 2) != "T#") {
    // A status report «>ddhhmmz text» shows its text, then its time stamp.
    std::string status = text::Trim(d.StatusLines[size_t(k)].Mid(18)), stamp;
    if (!status.empty() && status[0] == '>') status.erase(0, 1);
    if (status.size() >= 7 && Whole(std::string_view(status).substr(0, 6)) && (status[6] == 'z' || status[6] == '/')) {
      stamp = " (@" + status.substr(0, 7) + ")";
      status.erase(0, 7);
    }
    lines.Add(" Status", platform::VisibleControls(status) + stamp);
  }
  std::string comment = weather ? tail.substr(std::min(weatherEnd, tail.size())) : tail;
  if (!weather && comment.size() >= 7 &&
      ((comment[3] == '/' && Whole(comment.substr(0, 3)) && Whole(comment.substr(4, 3))) || !PhgText(comment).empty() ||
       comment.substr(0, 3) == "DFS"))
    comment = comment.substr(7);
  if (!weather) lines.Add(" Message", platform::VisibleControls(MicEText(comment)));
  if (const size_t a = comment.find("/A="); a != std::string::npos && a + 9 <= comment.size() &&
                                            Whole(std::string_view(comment).substr(a + 3, 6)))
    comment.erase(a, 9);  // (the altitude is shown with the course)
  lines.Add(" Comment", platform::VisibleControls(text::Trim(comment)));

  // When and how it was heard.
  if (heard) {
    std::set<std::string> via;
    bool direct = false, network = false;
    for (int k = 0; k < heard->kept; ++k) {
      const HeardPacket& hp = heard->Newest(k);
      if (hp.network) {
        network = true;
        continue;
      }
      const std::string digi = HeardThrough(hp.line);
      if (digi.empty())
        direct = true;
      else
        via.insert(digi);
    }
    std::string how;
    if (direct) how = "directly";
    if (!via.empty()) {
      how += std::string(how.empty() ? "" : " and ") + "via";
      for (const std::string& v : via) how += " " + v;
    }
    if (network) how += std::string(how.empty() ? "" : ", ") + "on the network feed";
    lines.Add(" Heard", "first " + LocalClockText(heard->firstHeard) + ", last " + LocalClockText(heard->lastHeard) +
                            " (" + AgoText(now - heard->lastHeard) + "), " + std::to_string(heard->packets) +
                            (heard->packets == 1 ? " packet" : " packets") + (how.empty() ? "" : ", " + how));
    if (heard->kept > 0) lines.Add(" Path", platform::VisibleControls(PathOf(heard->Newest(0).line)));
  } else {
    lines.Add(" Heard", index == 0 ? "this station" : "not since start (the row came from a backup)");
  }

  // The last packets as they were heard, newest first from `firstPacket`, each whole (wrapped
  // under its text), as many as the rows left hold; PgDn and PgUp page through the rest.
  StationPageText out;
  if (heard && heard->kept > 0 && lines.Left() >= 2) {
    out.packetsKept = heard->kept;
    const int first = std::clamp(firstPacket, 0, heard->kept - 1);
    std::vector<std::string> packets;
    int left = lines.Left() - 1;  // the rows below the title
    int k = first;
    for (; k < heard->kept && left > 0; ++k) {
      const HeardPacket& hp = heard->Newest(k);
      const std::string lead = " " + LocalClockText(hp.epoch) + (hp.network ? " net " : " ");
      std::string rest = platform::VisibleControls(hp.line);
      std::vector<std::string> rows;
      do {
        const std::string part(text::CutAtCharacter(rest, PageWidth - int(lead.size())));
        rows.push_back((rows.empty() ? lead : std::string(lead.size(), ' ')) + part);
        rest.erase(0, std::max<size_t>(part.size(), 1));
      } while (!rest.empty());
      if (int(rows.size()) > left) {
        if (k > first) break;  // whole on the next page
        rows.resize(size_t(left));  // longer than the whole area: what fits
      }
      left -= int(rows.size());
      for (std::string& r : rows) packets.push_back(std::move(r));
    }
    out.packetsShown = k - first;
    std::string title = " Last packets heard, newest first";
    if (first > 0 || k < heard->kept)
      title += " (" + std::to_string(first + 1) + "-" + std::to_string(k) + " of " + std::to_string(heard->kept) +
               (k < heard->kept ? ", PgDn older" : "") + (first > 0 ? ", PgUp newer" : "") + ")";
    out.labelled = int(lines.Size());
    lines.Push(title + ":");
    for (std::string& r : packets) lines.Push(std::move(r));
  } else {
    out.labelled = int(lines.Size());
  }
  out.lines = lines.Take();
  return out;
}

void OpenStationPage(int index) {
  G.pages.StationPacketsFrom = 0;
  ShowStationPage(index);
}

void ShowStationPage(int index) {
  if (index < 0 || index > std::min(G.dec.StationTop, MaxStationTop)) return;
  ClearScreen();
  G.scr.DisplayMode = "STN";
  G.pages.StationShown = G.dec.StationLine[size_t(index)].Mid(1, 9);
  // Every row above the status lines (which stay, with the ports' states).
  const StationPageText page = StationPageLines(index, G.scr.ScreenRows - 3, G.pages.StationPacketsFrom);
  auto& scr = platform::Screen();
  for (size_t i = 0; i < page.lines.size(); ++i) {
    const std::string& line = page.lines[i];
    const int row = int(i) + 1;
    if (i == 0) {
      platform::ColourScope c(platform::colour::Yellow);
      scr.PrintAt(row, 1, line);
    } else if (int(i) < page.labelled) {
      {
        platform::ColourScope c(platform::colour::LightCyan);
        scr.PrintAt(row, 1, text::Left(line, LabelWidth));
      }
      if (line.size() > size_t(LabelWidth)) scr.PrintAt(row, LabelWidth + 1, line.substr(LabelWidth));
    } else if (int(i) == page.labelled) {
      platform::ColourScope c(platform::colour::LightCyan);
      scr.PrintAt(row, 1, line);
    } else {
      scr.PrintAt(row, 1, line);
    }
  }
  ShowMenuLine(false);
}

void ScrollStationPage(int direction) {
  const int index = ShownStation();
  if (index < 0) return;
  const StationPageText page = StationPageLines(index, G.scr.ScreenRows - 3, G.pages.StationPacketsFrom);
  int& from = G.pages.StationPacketsFrom;
  if (direction > 0 && from + page.packetsShown < page.packetsKept) {
    from += std::max(1, page.packetsShown);
  } else if (direction < 0 && from > 0) {
    // Back by as many as the page before this one holds: the largest step that still reaches here.
    int back = 1;
    while (back < from) {
      const StationPageText before = StationPageLines(index, G.scr.ScreenRows - 3, from - back - 1);
      if (before.packetsShown < back + 1) break;
      ++back;
    }
    from -= back;
  } else {
    return;
  }
  ShowStationPage(index);
}

int ShownStation() {
  return G.pages.StationShown.empty() ? -1 : FindStation(G.pages.StationShown);
}

void RefreshStationPage(int index) {
  if (OnStationPage() && index >= 0 && index == ShownStation()) ShowStationPage(index);
}

}  // namespace kelm
