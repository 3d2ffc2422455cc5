// The telemetry page (see telemetry_page.h). A telemetry entry in the chronological list holds the
// call in columns 1-9, the day, hour and minute of reception in 11-16 and the record from column
// 18: "T#", the sequence, five analog values and the eight bits, each field up to its comma (the
// senders' widths differ). The lines are shown newest first, grouped by station; a station whose
// names or units differ from the ones shown above its lines gets its own two heading rows.
#include "pages/telemetry_page.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/message_text.h"
#include "decode/telemetry.h"
#include "decode/telemetry_record.h"
#include "messaging/message_state.h"
#include "platform/screen.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/prompts.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;

namespace {

constexpr std::string_view FieldWidths = "7655454333222";  // 5 analog channels, then 8 bits
constexpr int Channels = 5, Bits = 8, Columns = Channels + Bits;
constexpr int FirstColumn = 17;  // screen column of the first channel
constexpr int FirstLogRow = 7;   // screen row of the newest telemetry line

constexpr std::string_view DefaultNames = "Battery,DIGI>1,Temp ,Rate ,AD-4,Bit 1,Bit2,Bit,Bit,Bit,X ,Y ,Z ";
constexpr std::string_view DefaultUnits = ".1volts,SSID=0,Deg F,Pot  ,unit,     ,    ,   ,   ,   ,  ,  ,  ";
constexpr std::string_view DefaultEquations = "0,1,0,0,1,0,0,1,0,0,1,0,0,1,0";
constexpr std::string_view DefaultBits = "11111111,the KELM Mic-Encoder";

int Width(int column) {
  return FieldWidths[size_t(column - 1)] - '0';
}

// The screen column of channel or bit `column` (1..13).
int ScreenColumn(int column) {
  int at = FirstColumn;
  for (int k = 1; k < column; ++k) at += Width(k) + 1;
  return at;
}

// A ring line of the traffic heard tells its sender whole and only the end of its addressee
// ("FROM>TO" in columns 1-11): it names definitions for `call` when `call` sent them to itself.
bool RingLineDefines(std::string_view ringLine, std::string_view call) {
  const std::string_view fromTo = text::RTrimView(text::LeftView(ringLine, 11));
  const size_t gt = fromTo.find('>');
  if (gt == std::string_view::npos || gt + 1 >= fromTo.size()) return false;
  return fromTo.substr(0, gt) == call && call.ends_with(fromTo.substr(gt + 1));
}

// `s` padded or cut to `n` columns as shown (a name in UTF-8 counts its characters).
std::string CutTo(std::string_view s, int n) {
  return text::PadShown(s, n);
}

}  // namespace

std::string TelemetryField(std::string_view list, int& position) {
  const int size = int(list.size());
  if (position < 1) position = 1;
  if (position > size) return "";
  const int comma = InStr(position, list, ",");
  std::string field;
  if (comma > 0) {
    field = Mid(list, position, comma - position);
    position = comma + 1;
  } else {
    field = Mid(list, position);
    const int brace = InStr(std::max(position, size - 5), list, "{");
    if (brace > 0) field = Mid(list, position, brace - position);
    position = size + 1;
  }
  return field;
}

TelemetryColumns TelemetryColumnsFor(std::string_view call) {
  const std::string key = text::UCase(text::RTrimView(call));
  TelemetryDefinitions defs;
  const auto& m = G.msg;
  // The traffic ring, oldest first (it still holds the definitions of a reloaded backup); then
  // what was filed as heard, which is as new as anything in the ring; then the own outgoing lines.
  for (int k = 1; k <= MaxMessages; ++k) {
    const auto& ringLine = m.TrafficLines[size_t((m.TrafficNewest + k - 1) % MaxMessages + 1)];
    if (RingLineDefines(ringLine.View(), key))
      TakeTelemetryDefinition(SplitMessageText(ringLine.Mid(13)).text, defs);
  }
  if (const TelemetryDefinitions* filed = FiledTelemetryDefinitions(key)) {
    for (auto [from, to] : {std::pair{&filed->names, &defs.names},
                            {&filed->units, &defs.units},
                            {&filed->equations, &defs.equations},
                            {&filed->bits, &defs.bits}})
      if (from->has_value()) *to = *from;
  }
  for (int i = 1; i <= m.OutgoingCount; ++i) {
    const std::string& line = m.OutgoingLines[size_t(i)];
    if (text::UCase(text::RTrimView(text::MidView(line, 4, 9))) == key)
      TakeTelemetryDefinition(SplitMessageText(text::MidView(line, 14)).text, defs);
  }
  return {defs.names.value_or(std::string(DefaultNames)), defs.units.value_or(std::string(DefaultUnits)),
          defs.equations.value_or(std::string(DefaultEquations)),
          defs.bits.value_or(std::string(DefaultBits))};
}

namespace {

// The telemetry lines of one station, newest first, and the definitions they are shown with.
struct StationLines {
  std::string call;
  TelemetryColumns columns;
  std::vector<std::pair<int, TelemetryRecord>> entries;  // chronological index, record
};

// The names (at `row`) and the units (at `row` + 1) of the 13 columns, after `left` (16 columns).
void PrintHeadings(int row, std::string_view left, const TelemetryColumns& c) {
  auto& scr = platform::Screen();
  scr.PrintAt(row, 1, text::Pad(left, 16));
  scr.PrintAt(row + 1, 1, text::Space(16));
  int namePos = 1, unitPos = 1;
  for (int k = 1; k <= Columns; ++k) {
    const int w = Width(k), col = ScreenColumn(k);
    scr.PrintAt(row, col, CutTo(TelemetryField(c.names, namePos), w + 1));
    scr.PrintAt(row + 1, col, CutTo(TelemetryField(c.units, unitPos), w + 1));
  }
}

// One line of the page: call, sequence, time, the values through the station's equations, and
// each bit's name where it equals its sense.
std::string PageLine(const TextLine80& entry, const TelemetryRecord& r, const TelemetryColumns& c) {
  std::array<float, Channels * 3> eq{};
  int eqPos = 1;
  for (float& e : eq) e = float(text::Val(TelemetryField(c.equations, eqPos)));
  const std::string senses = Left(c.bits, Bits);
  std::string line = Left(entry.Mid(1, 6), 6) + " " + text::Pad(text::LeftView(r.sequence, 3), 3) + " " +
                     std::string(entry.Mid(13, 4)) + " ";
  line = text::Pad(line, FirstColumn - 1);
  // The columns follow one another, each cut to its width as shown, so a bit name in UTF-8
  // moves none of the columns after it.
  for (int k = 1; k <= Channels; ++k) {
    const float x = float(r.values[size_t(k - 1)].value_or(0));  // a channel without a number ("---") reads 0
    const float a = eq[size_t(3 * k - 3)], b = eq[size_t(3 * k - 2)], cc = eq[size_t(3 * k - 1)];
    line += CutTo(text::NumText(a * x * x + b * x + cc), Width(k) + 1);
  }
  int bitNamePos = 1;
  for (int k = 1; k <= Channels; ++k) TelemetryField(c.names, bitNamePos);
  for (int b = 1; b <= Bits; ++b) {
    const std::string name = TelemetryField(c.names, bitNamePos);
    const char bit = b <= int(r.bits.size()) ? r.bits[size_t(b - 1)] : ' ';
    const char sense = b <= int(senses.size()) ? senses[size_t(b - 1)] : '1';
    line += CutTo(bit == sense ? name : "...    ", Width(Channels + b) + 1);
  }
  return text::PadShown(line, 80);
}

}  // namespace

std::string TelemetryReadout(std::string_view call9) {
  const auto& d = G.dec;
  const std::string call = text::RTrim(call9);
  for (int i = d.ChronoCount; i >= 1; --i) {
    const auto& entry = d.ChronoList[size_t(i)];
    TelemetryRecord r;
    if (text::RTrim(entry.Mid(1, 9)) != call || !ReadTelemetryRecord(entry.Mid(18), r)) continue;
    const TelemetryColumns c = TelemetryColumnsFor(call);
    std::array<float, Channels * 3> eq{};
    int eqPos = 1, namePos = 1, unitPos = 1;
    for (float& e : eq) e = float(text::Val(TelemetryField(c.equations, eqPos)));
    std::string out = "#" + std::string(r.sequence);
    bool first = true;
    for (int k = 1; k <= Channels; ++k) {
      const std::string name = text::Trim(TelemetryField(c.names, namePos));
      const std::string unit = text::Trim(TelemetryField(c.units, unitPos));
      if (k > r.valueCount || !r.values[size_t(k - 1)]) continue;
      const float x = float(*r.values[size_t(k - 1)]);
      const float a = eq[size_t(3 * k - 3)], b = eq[size_t(3 * k - 2)], cc = eq[size_t(3 * k - 1)];
      out += (first ? ": " : ", ") + name + " " + text::NumBare(a * x * x + b * x + cc) + (unit.empty() ? "" : " " + unit);
      first = false;
    }
    const std::string senses = Left(c.bits, Bits);
    std::string set;
    for (int b = 1; b <= Bits; ++b) {
      const std::string name = text::Trim(TelemetryField(c.names, namePos));
      const char bit = b <= int(r.bits.size()) ? r.bits[size_t(b - 1)] : ' ';
      const char sense = b <= int(senses.size()) ? senses[size_t(b - 1)] : '1';
      if (bit == sense && !name.empty()) set += (set.empty() ? "" : ", ") + name;
    }
    if (!r.bits.empty()) out += "; bits " + std::string(r.bits) + (set.empty() ? "" : " (" + set + ")");
    return out;
  }
  return "";
}

void DrawTelemetryPage(bool clear) {
  auto& scr = platform::Screen();
  if (clear) ClearScreen();
  G.scr.DisplayMode = "TLM";
  G.msg.PageTopRow = 0;

  // The telemetry lines newest first, by station, the station of the newest line first.
  const auto& d = G.dec;
  std::vector<StationLines> stations;
  for (int i = d.ChronoCount; i >= 1; --i) {
    const auto& entry = d.ChronoList[size_t(i)];
    TelemetryRecord record;  // (its texts are views into the entry, which stays in place)
    if (!ReadTelemetryRecord(entry.Mid(18), record)) continue;
    const std::string call = text::RTrim(entry.Mid(1, 9));
    auto it =
        std::find_if(stations.begin(), stations.end(), [&](const StationLines& s) { return s.call == call; });
    if (it == stations.end())
      it = stations.insert(stations.end(), StationLines{call, TelemetryColumnsFor(call), {}});
    it->entries.emplace_back(i, std::move(record));
  }

  const TelemetryColumns first = stations.empty() ? TelemetryColumnsFor("") : stations.front().columns;
  scr.PrintAt(2, 3, text::Pad(" KELM TELEMETRY FOR " + Mid(first.bits, 10), 78));
  PrintHeadings(4, "CALL   SER TIME ", first);
  scr.PrintAt(6, 1, "------ --- ----  ");
  for (int k = 1; k <= Columns; ++k)
    scr.PrintAt(6, ScreenColumn(k), CutTo(text::Repeat('-', Width(k)), Width(k) + 1));

  // As many as the rows above the footer hold.
  const int lastRow = G.scr.ScreenRows - 2;
  int row = FirstLogRow;
  const TelemetryColumns* headed = &first;
  for (const StationLines& s : stations) {
    if (row > lastRow) break;
    if (s.columns.names != headed->names || s.columns.units != headed->units) {
      if (row + 2 > lastRow) break;  // room for the headings and one line
      PrintHeadings(row, Left(Mid(s.columns.bits, 10), 15), s.columns);
      row += 2;
      headed = &s.columns;
    }
    for (const auto& [i, record] : s.entries) {
      if (row > lastRow) break;
      scr.PrintAt(row++, 1, PageLine(d.ChronoList[size_t(i)], record, s.columns));
    }
  }
  for (; row <= lastRow; ++row) scr.PrintAt(row, 1, text::Space(80));
  ShowMenuLine(false);
}

}  // namespace kelm
