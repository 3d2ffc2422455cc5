// The telemetry page (see telemetry_page.h). A telemetry entry in the
// chronological list holds the call in columns 1-9, the day, hour and minute of reception in
// 11-16, "T#" in 18-19, the sequence number in 20-22 ("MIC" for Mic-E), "," in 23, the five
// analog values in 24-26, 28-30, 32-34, 36-38 and 40-42 and the eight bits in 44-51.
#include "pages/telemetry_page.h"

#include <array>
#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "messaging/message_state.h"
#include "platform/screen.h"
#include "text/text.h"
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

// A definition message: "PARM", "UNIT", "EQNS" or "BITS", one separator character, then the
// definition; the message number at its end ("{" within the last 6 characters) is not part of it.
void TakeDefinition(std::string_view messageText, TelemetryDefinitions& defs) {
  const std::string said = text::RTrim(messageText);
  if (said.size() < 5) return;
  const std::string kind = Left(said, 4);
  std::string value = Mid(said, 6);
  const int brace = InStr(std::max(1, int(said.size()) - 5), said, "{");
  if (brace > 5) value = Mid(said, 6, brace - 6);
  if (kind == "PARM")
    defs.names = value;
  else if (kind == "UNIT")
    defs.units = value;
  else if (kind == "EQNS")
    defs.equations = value;
  else if (kind == "BITS")
    defs.bits = value;
}

std::string CutTo(std::string_view s, int n) {
  return text::Pad(s, n);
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

TelemetryDefinitions FindTelemetryDefinitions() {
  TelemetryDefinitions defs{std::string(DefaultNames), std::string(DefaultUnits),
                            std::string(DefaultEquations), std::string(DefaultBits)};
  const auto& m = G.msg;
  // Traffic heard between other stations (where a station's definitions to itself are filed),
  // oldest first so that the latest definition wins; then the own outgoing lines.
  for (int k = 1; k <= MaxMessages; ++k) {
    const int i = (m.TrafficNewest + k - 1) % MaxMessages + 1;
    TakeDefinition(m.TrafficLines[size_t(i)].Mid(13), defs);
  }
  for (int i = 1; i <= m.OutgoingCount; ++i) TakeDefinition(Mid(m.OutgoingLines[size_t(i)], 14), defs);
  if (defs.bits.size() >= 2 && defs.bits[defs.bits.size() - 2] == '{') defs.bits.resize(defs.bits.size() - 2);
  return defs;
}

void DrawTelemetryPage(bool clear) {
  auto& scr = platform::Screen();
  if (clear) ClearScreen();
  G.scr.DisplayMode = "TLM";
  G.msg.PageTopRow = 0;
  const TelemetryDefinitions defs = FindTelemetryDefinitions();

  scr.PrintAt(2, 3, text::Pad(" KELM TELEMETRY FOR " + Mid(defs.bits, 10), 78));
  scr.PrintAt(4, 1, "CALL   SER TIME ");
  scr.PrintAt(5, 1, text::Space(16));
  scr.PrintAt(6, 1, "------ --- ----  ");
  int namePos = 1, unitPos = 1;
  for (int k = 1; k <= Columns; ++k) {
    const int w = Width(k), col = ScreenColumn(k);
    scr.PrintAt(4, col, CutTo(TelemetryField(defs.names, namePos), w + 1));
    scr.PrintAt(5, col, CutTo(TelemetryField(defs.units, unitPos), w + 1));
    scr.PrintAt(6, col, CutTo(text::Repeat('-', w), w + 1));
  }

  std::array<float, Channels * 3> eq{};
  int eqPos = 1;
  for (float& e : eq) e = float(text::Val(TelemetryField(defs.equations, eqPos)));
  const std::string senses = Left(defs.bits, Bits);

  // Newest first, as many as the rows above the footer hold.
  const int lastRow = G.scr.ScreenRows - 2;
  int row = FirstLogRow;
  const auto& d = G.dec;
  for (int i = d.ChronoCount; i >= 1 && row <= lastRow; --i) {
    const auto& entry = d.ChronoList[size_t(i)];
    if (entry.Mid(18, 2) != "T#" || entry.At(23) != ',') continue;
    std::string line = Left(entry.Mid(1, 6), 6) + " " + std::string(entry.Mid(20, 3)) + " " +
                       std::string(entry.Mid(13, 4)) + " ";
    line = text::Pad(line, 80);
    for (int k = 1; k <= Channels; ++k) {
      // "---" and other non-numbers read as 0.
      const float x = float(text::Val(entry.Mid(20 + 4 * k, 3)));
      const float a = eq[size_t(3 * k - 3)], b = eq[size_t(3 * k - 2)], c = eq[size_t(3 * k - 1)];
      const float value = a * x * x + b * x + c;
      text::SetMid(line, ScreenColumn(k), CutTo(text::NumText(value), Width(k) + 1));
    }
    int bitNamePos = 1;
    for (int k = 1; k <= Channels; ++k) TelemetryField(defs.names, bitNamePos);
    for (int r = 1; r <= Bits; ++r) {
      const std::string name = TelemetryField(defs.names, bitNamePos);
      const char bit = entry.At(43 + r);
      const char sense = r <= int(senses.size()) ? senses[size_t(r - 1)] : '1';
      const int k = Channels + r;
      text::SetMid(line, ScreenColumn(k), CutTo(bit == sense ? name : "...    ", Width(k) + 1));
    }
    scr.PrintAt(row++, 1, line);
  }
  for (; row <= lastRow; ++row) scr.PrintAt(row, 1, text::Space(80));
  ShowMenuLine(false);
}

}  // namespace kelm
