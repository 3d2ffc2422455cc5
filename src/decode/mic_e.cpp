// Mic-E reports (see mic_e.h). The 6 destination characters carry the latitude digits, the message
// code, the hemisphere, the longitude offset and the east/west flag; the payload carries the
// longitude, speed and course as character codes minus 28, then the symbol, an optional telemetry
// block and a status text. The line is rewritten into the plain time-stamped form.
#include "decode/mic_e.h"

#include <array>
#include <cmath>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/line_clock.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "text/text.h"

namespace kelm {

using text::CharAt;
using text::LeftView;
using text::MidView;

namespace {

constexpr std::string_view MessageTexts =
    "Off duty..Enroute...In ServiceReturning.Committed.Special...Priority..EMERGENCY!";

// One destination character: its latitude digit (or blank), its flag, and whether it marks a
// custom message.
struct DestChar {
  char out = ' ';
  int flag = 0;
  bool custom = false;
};

DestChar ReadDestChar(unsigned char c) {
  if (c == 'K') return {' ', 1, false};
  if (c == 'L') return {' ', 1, true};
  if (c == 'Z') return {' ', 0, false};
  if (c <= 64) return {char(c), 1, false};
  if (c <= 79) return {char(c - 17), 0, true};
  return {char(c - 32), 0, false};
}

bool IsHexDigit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The value of a hexadecimal digit "0"-"9", "A"-"F".
int HexValue(int c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

constexpr double FeetPerMetre = 3.28084;

int Base91(char c) {
  return static_cast<unsigned char>(c) - 33;
}

// Where the altitude of a status text starts: the first "}" after three base-91 digits ("!" to
// "{"); npos when the text carries none.
size_t AltitudeIn(std::string_view text) {
  for (size_t brace = text.find('}', 3); brace != std::string_view::npos; brace = text.find('}', brace + 1)) {
    bool digits = true;
    for (size_t i = brace - 3; i < brace; ++i) digits = digits && text[i] >= '!' && text[i] <= '{';
    if (digits) return brace - 3;
  }
  return std::string_view::npos;
}

void AppendValue(std::string& to, int v) {
  to += ',';
  to += DigitsText(v, 3);
}

// The Mic-E kind as the header parser names it, from the payload's first and tenth characters.
std::string_view MicEKind(std::string_view payload) {
  std::string_view kind;
  switch (CharAt(payload, 1)) {
    case 29:
      kind = "Mic-b";
      break;
    case '`':
      kind = "Mic-E";
      break;
    case 28:
      kind = "Old-b";
      break;
    case '\'':
      kind = "Old-E";
      break;
    default:
      break;
  }
  if (CharAt(payload, 10) == '>') kind = "TH-D7";
  return kind;
}

std::string gScratch;  // the rewritten line while it is built

// The last two characters of "0" followed by the decimal text of code - 28 (TwoDigits).
void PutTwoDigits(char* at, int code) {
  const int v = code - 28;
  if (v >= 0) {
    at[0] = char('0' + v / 10 % 10);
    at[1] = char('0' + v % 10);
  } else if (v > -10) {
    at[0] = '-';
    at[1] = char('0' - v);
  } else {
    at[0] = char('0' + -v / 10 % 10);
    at[1] = char('0' + -v % 10);
  }
}

}  // namespace

std::string TwoDigits(int code) {
  char t[2];
  PutTwoDigits(t, code);
  return std::string(t, 2);
}

void DecodeMicE(std::string_view dest, std::string& line, int headerEnd, std::string& telemetryText,
                std::string& statusText) {
  telemetryText.clear();
  statusText.clear();
  if (headerEnd < 1 || headerEnd > int(line.size())) return;
  const int h = headerEnd;
  auto p = [&](int n) { return CharAt(line, h + n); };  // payload character n, 0 past the end

  // Destination: latitude digits and flags.
  std::array<DestChar, 6> dc;
  bool custom = false;
  for (size_t i = 0; i < dc.size(); ++i) {
    dc[i] = ReadDestChar(i < dest.size() ? static_cast<unsigned char>(dest[i]) : ' ');
    custom = custom || dc[i].custom;
  }
  const int message = 4 * dc[0].flag + 2 * dc[1].flag + dc[2].flag;
  std::string lat = {dc[0].out, dc[1].out, dc[2].out, dc[3].out, '.', dc[4].out, dc[5].out};
  lat += dc[3].flag ? 'S' : 'N';

  // Longitude: offset 100 unless flagged, minutes 60-69 wrap to 00-09.
  char lon[9];  // «dddmm.mmW»
  lon[0] = dc[4].flag ? '0' : '1';
  PutTwoDigits(lon + 1, p(2));
  PutTwoDigits(lon + 3, p(3));
  lon[5] = '.';
  PutTwoDigits(lon + 6, p(4));
  lon[8] = dc[5].flag ? 'E' : 'W';
  if (lon[0] == '1' && lon[1] == '8') lon[1] = '0';
  if (lon[0] == '1' && lon[1] == '9') lon[0] = lon[1] = '0';
  if (lon[3] == '6') lon[3] = '0';

  // Speed and course «ccc/sss».
  if (p(5) > 107) line[size_t(h + 5 - 1)] = char(p(5) - 80);
  char a[2];
  PutTwoDigits(a, p(6));
  char cs[7];
  cs[0] = a[1];
  PutTwoDigits(cs + 1, p(7));
  cs[3] = '/';
  PutTwoDigits(cs + 4, p(5));
  cs[6] = a[0];
  if (cs[0] > '3' && cs[0] <= '9') cs[0] = char(cs[0] - 4);

  const bool statusForm = G.dec.rx.MicEStatusForm;
  const char symbol = p(8) != 0 ? char(p(8)) : ' ';
  const char table = !statusForm ? '/' : p(9) != 0 ? char(p(9)) : ' ';

  if (message == 7 && G.dec.CurStation >= 0 && G.dec.CurStation <= G.dec.StationTop) {
    G.dec.AlarmStation = G.dec.CurStation;
    G.dec.StationLine[size_t(G.dec.CurStation)].Set(ColMark, 'A');
  }

  static std::string comment;  // (reused: it is longer than a short string's own buffer)
  comment.assign("/");
  comment += MicEKind(MidView(line, h + 1));
  if (custom) {
    comment += "/C";
    comment += char('0' + message);
    comment += "/Custom  ";
    comment += text::NumText(message);
  } else {
    comment += "/M";
    comment += char('0' + message);
    comment += '/';
    comment += MidView(MessageTexts, message * 10 + 1, 10);
  }

  // Telemetry block and status text. A block is taken only when it is whole and, in the two
  // hexadecimal forms, made of hexadecimal digits: reading any characters as values made a
  // telemetry block of a status text that began with an apostrophe or a grave accent.
  auto hexDigits = [&](int from, int count) {
    for (int n = from; n < from + count; ++n)
      if (!IsHexDigit(p(n))) return false;
    return true;
  };
  int textStart = statusForm ? 10 : 9;
  if (p(9) == 29 && p(14) != 0) {
    telemetryText = "T#MIC";
    for (int n = 10; n <= 14; ++n) AppendValue(telemetryText, p(n));
    textStart = 15;
  }
  if (p(10) == '\'' && hexDigits(11, 10)) {
    telemetryText = "T#MIC";
    for (int n = 11; n <= 19; n += 2) AppendValue(telemetryText, HexValue(p(n)) * 16 + HexValue(p(n + 1)));
    textStart = 21;
  }
  if (p(10) == '`' && hexDigits(11, 4)) {
    telemetryText = "T#MIC";
    AppendValue(telemetryText, HexValue(p(11)) * 16 + HexValue(p(12)));
    telemetryText += ",---";
    AppendValue(telemetryText, HexValue(p(13)) * 16 + HexValue(p(14)));
    telemetryText += ",---,---";
    textStart = 15;
  }
  std::string_view rest = MidView(line, h + textStart);
  // The altitude travels in the status text as three base-91 digits and "}", metres above
  // -10,000 m; it goes into the row as "/A=" feet after the comment, and out of the text.
  static std::string withoutAltitude;  // (reused: the line is rebuilt below)
  if (const size_t at = AltitudeIn(rest); at != std::string_view::npos) {
    const long metres =
        long(Base91(rest[at]) * 8281 + Base91(rest[at + 1]) * 91 + Base91(rest[at + 2])) - 10000;
    const long feet = std::lround(double(metres) * FeetPerMetre);
    comment += AltitudeText(feet);  // at MicEAltitudeColumn
    G.dec.rx.AltitudeFeet = feet;
    withoutAltitude.assign(rest.substr(0, at)).append(rest.substr(at + 4));
    rest = withoutAltitude;
  }
  char kind = '/';
  if (rest.starts_with(">")) {
    kind = '@';
    statusText = ">TH-D7:";
  } else {
    statusText = ">Mic-E: ";
  }
  statusText += rest;
  if (statusText.size() <= 8) statusText.clear();

  gScratch.assign(LeftView(line, h));
  gScratch += kind;
  gScratch += ZuluStamp();
  gScratch += lat;
  gScratch += table;
  gScratch.append(lon, sizeof lon);
  gScratch += symbol;
  gScratch.append(cs, sizeof cs);
  gScratch += comment;
  gScratch.append(24, ' ');
  line.swap(gScratch);
}

}  // namespace kelm
