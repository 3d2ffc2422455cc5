// The own packets and the commands that edit them (see own_packets.h), and the two time stamps
// every own packet and line carries (time_stamps.h).
#include "transmit/own_packets.h"

#include <cmath>

#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/df.h"
#include "decode/held_rows.h"
#include "decode/own_station.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "map/symbol_chart.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "text/text.h"
#include "transmit/game.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"
#include "ui/prompts.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;
using text::NumText;
using text::Pad;
using text::Right;
using text::RTrim;
using text::UCase;

namespace {

// One answer to a question: upper-cased (as menus compare it), as typed, and its number; a
// question cancelled with Esc is empty and `cancelled`.
struct Reply {
  std::string upper, raw;
  float number = 0;
  bool cancelled = false;
  bool Empty() const { return raw.empty(); }
};

// A plain ENTER and Esc both leave raw empty, so callers test cancelled before Empty() where the
// two mean different things.
Reply Ask(std::string_view prompt, float number = 0) {
  Reply r;
  r.number = number;
  std::string p(prompt);
  r.cancelled = !AskLine(r.upper, r.number, p);
  if (!r.upper.empty()) r.raw = p;  // AskLine hands the typed text back in the prompt
  return r;
}

// A whole number of 0..999 as three digits.
std::string ThreeDigits(double x) {
  long n = std::lround(std::fabs(x));
  if (n > 999) n = 999;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03ld", n);
  return buf;
}

// Four base-91 digits of `v` (0 .. 91^4 - 1).
std::string Base91(long v) {
  if (v < 0) v = 0;
  if (v > 68574960) v = 68574960;
  std::string out(4, '!');
  for (int i = 3; i >= 0; --i) {
    // '!' (33) is digit zero, and the division yields the last digit first: 182 is 2 * 91 + 0 and
    // gives "!!#!".
    out[size_t(i)] = char(33 + v % 91);
    v /= 91;
  }
  return out;
}

}  // namespace

// ---- Packet texts ----------------------------------------------------------------------------

std::string CompressedPositionText(const StationRow& row) {
  // The position digits are read in double precision here: a single-precision value would move
  // the last base-91 digit.
  double lat = text::Val(row.Mid(19, 2)) + text::Val(row.Mid(21, 5)) / 60;
  double lon = text::Val(row.Mid(28, 3)) + text::Val(row.Mid(31, 5)) / 60;
  if (UCase(row.Mid(26, 1)) == "S") lat = -lat;
  if (UCase(row.Mid(36, 1)) == "E") lon = -lon;
  char table = row.At(ColTable);
  if (table >= '0' && table <= '9') table = char(table - '0' + 'a');
  // Both values count in fixed steps, from the north pole and from 180 degrees west, rounded down.
  // Position 0, 0 gives 34283340 for each, which is "NN!!"; the largest latitude value, 68566680,
  // still fits four digits.
  const long y = std::lround(std::floor((90.0 - lat) * 380926.0));
  const long x = std::lround(std::floor((180.0 - lon) * 190463.0));
  std::string out;
  out += table;
  out += Base91(y);
  out += Base91(x);
  out += row.At(ColSymbol);
  const char sep = row.At(41);
  // Course and speed are read only behind a '/' in column 41, with no '%' in the seven columns and
  // no 'P' at their start.
  if (sep == '/' && InStr(row.Mid(38, 7), "%") == 0 && row.At(38) != 'P') {
    const double course = std::fmod(text::Val(row.Mid(38, 3)), 360.0);
    const double speed = text::Val(row.Mid(42, 3));
    // Course goes in steps of 4 degrees, and step 90 wraps to 0: 359 rounds to 90 and is sent as
    // 0.
    out += char(33 + std::lround(course / 4) % 90);
    // Speed is logarithmic to base 1.08: 99 gives 60, sent as ']'. The cap of 89 holds it at 'z'.
    out += char(33 + std::min(89L, std::lround(std::log(speed + 1) / std::log(1.08))));
  } else {
    out += "  ";
  }
  out += char(33 + 32 + 2);  // a current fix, sent by this program
  return out;
}

// Works on a copy for the packet but, in the plain form, also writes a new time into the caller's
// row. The result is the grid form, the plain "=" form without time, or the row from its kind
// column on with its time.
std::string PositionPacketText(StationRow& own) {
  StationRow copy = own;
  float speed = 0;
  if (copy.At(41) == '/' && InStr(copy.Mid(42, 3), "%") == 0) speed = float(text::Val(copy.Mid(42, 3)));
  if (copy.At(38) == 'P') speed = 0;
  const std::string last3 = Right(RTrim(copy.View()), 3);
  const char symbol = copy.At(ColSymbol);
  const bool gpsInUse = (G.set.GpsOn || G.set.GpsPortMode != 0) && !G.set.AuxOff;
  const bool wxTag = last3 == "UII" || last3 == "U2k" || last3 == "Dvs" || last3 == "Max";
  const bool handWx = last3 == "ual" && (symbol == '_' || symbol == 'W');
  const bool plainForm = speed == 0 && !gpsInUse && !wxTag && !handWx;
  if (plainForm) own.SetMid(11, "@" + OwnTimeStamp());

  // A compressed report is the compressed text alone (course and speed travel inside it).
  if (G.set.CompressedOn) copy.SetMid(ColPosition, CompressedPositionText(copy) + std::string(20, ' '));
  // Grid comes first and overrides the other two; it reads own, not copy, as compression may have
  // overwritten the copy's comment columns.
  if (G.set.GridFormatOn) return "]" + std::string(1, symbol) + "[" + std::string(own.Mid(ColComment));
  if (plainForm) return "=" + std::string(copy.Mid(ColPosition));
  return std::string(copy.Mid(ColKind));
}

std::string BuildPositionPacket() {
  StationRow& own = OwnStationLine();
  const std::string text = RTrim(PositionPacketText(own));
  // A latitude starting with "0000" counts as no position: nothing is sent, but the text is still
  // stored and returned.
  if (own.Mid(ColPosition, 4) != "0000") {
    SelectPath(1);
    TransmitPacket(2, text);
  }
  G.tx.LastPositionText = text;
  return text;
}

std::string StatusPacketText() {
  const std::string status = OwnStatusLine().Str();
  if (G.set.SpaceOn || G.set.GridFormatOn)
    return "]" + std::string(1, OwnStationLine().At(ColSymbol)) + "[" + Mid(status, 26);
  return RTrim(Mid(status, 18));
}

void BuildStatusPacket() {
  const std::string status = OwnStatusLine().Str();
  if (G.set.SpaceOn || G.set.GridFormatOn) {
    TransmitPacket(1, StatusPacketText());
    return;
  }
  if (UCase(Mid(status, 26, 4)) == "NONE") return;
  if (RTrim(Mid(status, 18)).empty()) return;  // no status text was ever entered
  // XmtNow "X" marks a forced transmission, which goes out at once without the TNC dialogue.
  if (G.tx.XmtNow == "X") {
    TransmitPacket(2, StatusPacketText());
    return;
  }
  // The TNC's identity is refreshed in command mode first; the main loop runs that dialogue and
  // then sends the report, so the station answers keys meanwhile. The report's text is the one
  // of this moment.
  TncJob job = TncIdentityJob(OwnStationLine().Mid(ColPosition, 19));
  job.Then([text = StatusPacketText()] { TransmitPacket(2, text); });
  StartTncJob(std::move(job));
}

std::string FallbackBeaconText() {
  return "BT !" + RTrim(OwnStationLine().Mid(ColPosition, 19)) + "KELM QRT @" + OwnTimeStamp();
}

std::string ObjectPacketText(int index) {
  if (index < 1 || index > G.dec.StationTop) return "";
  const StationRow& row = G.dec.StationLine[size_t(index)];
  // A row of kind '_' keeps that marker; all other kinds, '+' included, go out as '*'.
  const char marker = row.At(ColKind) == '_' ? '_' : '*';
  std::string body(row.Mid(ColTime));
  // The compressed form keeps the seven-column time and replaces everything after it, so the row's
  // comment is not sent.
  if (G.set.CompressedOn) body = std::string(row.Mid(ColTime, 7)) + CompressedPositionText(row);
  return ";" + std::string(row.Mid(1, 9)) + marker + body;
}

void BuildObjectPacket(int index) {
  const std::string text = ObjectPacketText(index);
  if (!text.empty()) TransmitPacket(2, RTrim(text));
}

void SendCq() {
  SelectPath(0);
  TransmitPacket(1, "Ping! CQ");
}

void QueryMenu() {
  CountActivity(QueryActivityRow);
  float radius = G.set.HfMode ? 4096 : 64;
  const Reply r = Ask("Enter Query radius in miles (" + NumText(radius) + ") or Callsign", radius);
  if (r.cancelled) return;  // no query
  // Tells a radius from a callsign by its value for its length: "100" has the value 100, at least
  // 3 * 10 - 10 = 20, and is a number; "4X1AB" reads as 4, below 40, and is a callsign. A plain
  // ENTER takes the default radius.
  const bool isNumber = r.Empty() || text::Val(r.upper) >= 10.0 * double(r.upper.size()) - 10;
  if (isNumber) {
    if (InStr(G.ser.PathSetInTnc, "GATE") == 0) {
      if (!r.Empty()) radius = float(text::Val(r.upper));
      // The cursor's longitude is positive to the west; the query carries it positive to the east.
      G.set.QueryText = "?KELM?" + Left(NumText(G.view.CursorLat), 6) + "," +
                        Left(NumText(-G.view.CursorLon) + "  ", 7) + "," + NumText(radius);
    }
  } else {
    const std::string call = r.upper;
    const Reply kind = Ask("Query for: All, Directs, Heard-other, Msgs, Objects, Posit, Status, Trace");
    if (kind.cancelled) return;
    const char k = kind.upper.empty() ? ' ' : kind.upper[0];
    std::string word = "?KELM?";
    if (InStr("PMOSDT", std::string(1, k)) > 0 && k != ' ') word = std::string("?KELM") + k;
    if (k == 'H') {
      const Reply whom = Ask("Enter station or object to query " + call + " for");
      if (whom.cancelled) return;
      word = "?KELMH " + whom.upper;
    }
    G.set.QueryText = ":" + Pad(call, 9) + ":" + word;
  }
  G.tx.QueryMarked = true;
}

// ---- Status and position entry ----------------------------------------------------------------

void EnterStatusText() {
  const Reply r = Ask("Enter your STATUS text (or NONE)");
  if (r.Empty() || G.set.LockOn) return;
  // The text is taken as typed. NONE is stored like any other text, and BuildStatusPacket holds it
  // back when the normal report comes due.
  std::string line = Pad(G.set.MyCall, 9) + " " + TimeStampLocal() + ">" + OwnTimeStamp() + r.raw;
  line = Pad(line, 80);
  OwnStatusLine() = line;
  G.dec.StatusLines[0] = line;
  G.tx.StatusPeriod = 8;
  G.tx.NextStatusDue = Now();
  AppendChrono(line);
}

bool AskPositionText(std::string& pos) {
  // Wrong answers stay in pos as the next round's defaults, so Esc in any round needs this copy to
  // restore the caller's text.
  const std::string before = pos;
  auto cancel = [&] {
    pos = before;
    return false;
  };
  for (;;) {
    const Reply lat = Ask("Latitude [" + Left(pos, 8) + "]");
    if (lat.cancelled) return cancel();
    if (!lat.Empty()) {
      // A blank template goes in first so that a short answer leaves no old digits: "47" gives "47
      // .  " and the old N or S in column 8 stays.
      text::SetMid(pos, 1, "00  .  ");
      text::SetMid(pos, 1, lat.upper);
    }
    const Reply lon = Ask("Longitude [" + Mid(pos, 10, 9) + "]");
    if (lon.cancelled) return cancel();
    if (!lon.Empty()) {
      text::SetMid(pos, 10, "000  .  ");
      text::SetMid(pos, 10, lon.upper);
    }
    const char last = pos.empty() ? ' ' : pos.back();
    const char tenth = pos.size() >= 10 ? pos[9] : ' ';
    // SetMid never lengthens pos, so the caller must pass 18 characters or the questions repeat
    // until Esc. The longitude must start with 0 or 1.
    if ((last == 'E' || last == 'W') && pos.size() == 18 && (tenth == '0' || tenth == '1')) return true;
    ShowMessage("BAD FORMAT! Include leading zeros... and N/S or E/W");
    platform::Tone(800, 3);
    WaitSeconds(2);
  }
}

void EnterOwnPosition() {
  if (G.set.LockOn) return;
  StationRow& own = OwnStationLine();
  std::string pos(own.Mid(ColPosition, 18));
  const float range = G.set.ViewRange;
  auto blank = [&pos](int a, int b) {
    text::SetMid(pos, a, " ");
    text::SetMid(pos, b, " ");
  };
  // The wider the view, the more digits of the offered position are blanked: hundredths of a
  // minute, tenths, minutes, tens of minutes. The tests add up, so at 300 "4736.12N" becomes "473
  // .  N".
  if (range >= 4) blank(7, 17);
  if (range >= 32) blank(6, 16);
  if (range >= 256) blank(4, 14);
  if (range >= 2048) blank(3, 13);
  if (!AskPositionText(pos)) return;
  // Edited in a copy: EditPositionLine may change the row before a question is cancelled.
  StationRow line = own;
  line.SetMid(ColPosition, pos);
  if (!EditPositionLine(line) || G.set.LockOn) return;
  own = line;
  StoreOwnPosition();
  G.dec.OwnPositionUnset = false;  // the operator gave it: the first-run hints are done with
  OwnPositionEntered();
  G.tx.PositionPeriod = 5;
  G.tx.NextPositionDue = Now();
  G.dec.WorkLine = own;
  G.dec.CurStation = 0;
}

namespace {

// The area field of an area object (symbol "l") from the map centre to the cursor; sets `prefix`
// to the half-width text of a line. False when a question was cancelled with Esc.
bool AreaField(StationRow& line, std::string& prefix) {
  const double dLon = std::fabs(double(G.view.CursorLon - G.set.CenterLon));
  const double dLat = std::fabs(double(G.view.CursorLat - G.set.CenterLat));
  // A square-root scale fits the offset into two digits: 1 degree gives 38, and from about 6.67
  // degrees the value reaches 100 and is cut to 99.
  int lonSize = int(std::sqrt(dLon * 1500 + 1)), latSize = int(std::sqrt(dLat * 1500 + 1));
  if (lonSize > 99 || latSize > 99) ShowMessage("WARNING:  Size truncated to 400 miles. ");
  lonSize = std::min(lonSize, 99);
  latSize = std::min(latSize, 99);
  const Reply type = Ask("Type of AREA:  Box, Circle, Line, or Triangle");
  if (type.cancelled) return false;
  const char t = type.upper.empty() ? 'B' : type.upper[0];
  // An unknown letter counts as a box. Filling adds 5, giving 5, 8 or 9 for circle, triangle and
  // box.
  int digit = t == 'C' ? 0 : t == 'L' ? 1 : t == 'T' ? 3 : 4;
  if (digit != 1) {
    const Reply fill = Ask("Fill it with color [N]");
    if (fill.cancelled) return false;
    if (text::StartsWith(fill.upper, "Y")) digit += 5;
  } else {
    const Reply width = Ask("Enter half-width if box either-side-of-line or ENTER if none");
    if (width.cancelled) return false;
    if (!width.Empty()) prefix = "{" + ThreeDigits(text::Val(width.upper)) + "}";
    if (G.view.CursorLon < G.set.CenterLon) digit = 6;  // the cursor lies east of the centre
  }
  const Reply color = Ask("Select color.  (0 to 8 are dim, 9 to 15 are bright)");
  if (color.cancelled) return false;
  std::string c = color.Empty() ? "5" : Left(color.upper, 2);
  if (c.size() == 1) c = "/" + c;
  char two[16];
  std::snprintf(two, sizeof two, "%02d", latSize);
  std::string field = std::to_string(digit) + two + c;
  std::snprintf(two, sizeof two, "%02d", lonSize);
  field += two;
  // Type, latitude size, color and longitude size make seven characters: a box with 38, color 5
  // and 20 gives "438/520". The eighth column is a blank, so the comment starts in column 46.
  line.SetMid(ColComment, Pad(field, 8));
  return true;
}

}  // namespace

// Asks symbol, motion or area field, comment and time in turn, and writes each answer into the
// line as it comes. On false the line may be half changed, so callers pass a copy. In game mode it
// asks nothing, counts the move and returns true.
bool EditPositionLine(StationRow& line) {
  if (G.set.GameOn) {
    G.tx.MyMoveCount += 1;
    line.SetMid(45, "Move #" + NumText(G.tx.MyMoveCount));
    for (int i = 1; i <= G.dec.StationTop; ++i)
      if (G.dec.StationLine[size_t(i)].At(ColKind) == '+') G.dec.StationLine[size_t(i)].Set(18, '*');
    return true;
  }
  // Esc at any of the questions cancels the whole edit: false, as for an answer "n" at its end.
  ShowWarning(" POS: " + Left(line.View(), 74));
  const std::optional<std::string> symbol = ChooseSymbol();
  if (!symbol) return false;
  if (symbol->size() == 2) {
    line.Set(ColTable, (*symbol)[0]);
    line.Set(ColSymbol, (*symbol)[1]);
  }
  const char code = line.At(ColSymbol);
  const char sep = line.At(41);
  std::string course = "000", speed = "000";
  int commentAt = ColComment;
  // Column 41 tells whether the eight columns from 38 are taken. A '1' there comes from an area
  // field with a color of 10 to 15, whose first digit falls in that column.
  if (sep == '/' || sep == '@' || sep == '1') {
    if (InStr(line.Mid(38, 3), "%") == 0) course = std::string(line.Mid(38, 3));
    if (InStr(line.Mid(42, 3), "%") == 0) speed = std::string(line.Mid(42, 3));
    commentAt = 46;
  }
  std::string prefix;
  if (code == 'l') {
    if (!AreaField(line, prefix)) return false;
    commentAt = 46;
  } else {
    const Reply c = Ask("Enter new COURSE [" + course + "]");
    if (c.cancelled) return false;
    if (!c.Empty()) {
      line.SetMid(38, ThreeDigits(std::fmod(text::Val(c.upper), 360.0)) + "/");
      commentAt = 46;
    }
    const Reply s = Ask("Enter new SPEED  [" + speed + "]");
    if (s.cancelled) return false;
    if (!s.Empty()) {
      line.SetMid(41, "/" + ThreeDigits(text::Val(s.upper)) + "/");
      commentAt = 46;
    }
  }
  std::string which = commentAt == ColComment ? "(or ENTER)" : "(or ENTER if same)";
  if (code == '\\') {
    if (!EnterDfReport(line)) return false;  // the bearing and quality first, the comment after them
    commentAt = 54;
    which = "for  this Direction Finder";
  }
  const Reply comment = Ask("Enter new/modified  comments " + which);
  if (comment.cancelled) return false;
  if (!comment.Empty()) {
    // Text starting with PHG or Rng is itself a field and goes where course and speed stand; the
    // case must match, as raw is compared.
    const bool extension = comment.raw.size() >= 3 && InStr("PHG-Rng", Left(comment.raw, 3)) > 0;
    // The added blanks wipe what is left of a longer old comment; SetMid drops what passes the end
    // of the row.
    line.SetMid(extension ? ColComment : commentAt, prefix + comment.raw + std::string(42, ' '));
  } else if (!prefix.empty()) {
    // With no new comment the old one moves right behind the half-width text, and its end may fall
    // off the row.
    line.SetMid(commentAt, prefix + std::string(line.Mid(commentAt)));
  }
  line.Set(ColMark, '%');
  const Reply when = Ask("Enter DAY-TIME (DDHHMM). ENTER if now, S if SAME, End with z if ZULU");
  if (when.cancelled) return false;
  if (when.Empty()) {
    line.SetMid(ColTime, OwnTimeStamp());
  } else if (when.upper != "S") {
    std::string t = when.upper;
    if (t.back() == 'Z')
      t.back() = 'z';
    else
      t += " ";
    // Zeros fill a short answer from the left to seven columns: "1530" becomes "001530 " and
    // "121530Z" becomes "121530z".
    line.SetMid(ColTime, Right("000000" + t, 7));
  }
  for (int i = 0; i < 99; ++i) {
    const Reply sure = Ask("New position report correct and accurate (y/n)");
    if (sure.cancelled) return false;
    const std::string& a = sure.upper;
    if (text::StartsWith(a, "Y")) return true;
    if (text::StartsWith(a, "N")) return false;
  }
  return false;
}

// ---- Own objects ------------------------------------------------------------------------------

void SavePositionAsObject(char kind) {
  const StationRow& own = OwnStationLine();
  const std::string call(own.Mid(1, 9));
  const int dash = InStr(call, "-");
  int end = (dash >= 5 && dash <= 7) ? dash : InStr(call, " ");
  if (end == 0) end = int(call.size()) + 1;
  // Up to three characters before the dash or the first blank: "AB1CDE-7" gives end 7 and "CDE",
  // and the first saved object is "CDE1".
  const std::string base = Mid(call, std::max(1, end - 3), std::min(3, end - 1));
  G.tx.SavedPositionCount += 1;
  const std::string name = Pad(base + text::NumBare(G.tx.SavedPositionCount), 9);
  StationRow line(name + " " + std::string(1, kind) + std::string(own.Mid(ColTime)));
  line.SetMid(42, "000");
  AddStation(name);
  const int i = G.dec.CurStation;
  // The new row's index is taken from CurStation after AddStation; the range test skips the write
  // when there is no such row.
  if (i >= 1 && i <= G.dec.StationTop) {
    G.dec.StationLine[size_t(i)] = line;
    if (kind == '+' && i < SendRowCount) {
      G.dec.StationSendStep[size_t(i)] = 8;
      G.dec.StationSendTime[size_t(i)] = Now();
    }
  }
  G.dec.WorkLine = OwnStationLine();
  G.dec.CurStation = 0;
}

void ToggleUplink(int index) {
  if (index < 1 || index > G.dec.StationTop || index >= SendRowCount) return;
  StationRow& row = G.dec.StationLine[size_t(index)];
  if (row.At(ColKind) != '+') {
    row.Set(ColKind, '+');
    if (G.set.UplinksOn) {
      G.dec.StationSendStep[size_t(index)] = 8;
      G.dec.StationSendTime[size_t(index)] = Now();
    }
  } else {
    row.Set(ColKind, '*');
  }
}

void KillObject(int index) {
  DeleteStation(index);
}

void MoveHookedStation() {
  const int h0 = G.dec.HookedIndex;
  // A negative index means nothing is hooked; 0 is the own station, which may be moved too.
  if (h0 < 0 || h0 > G.dec.StationTop) return;
  ShowCursor();
  G.dec.CurStation = h0;
  StationRow work = G.dec.StationLine[size_t(h0)];
  work.SetMid(ColPosition, LatLonText(G.view.CursorLat, G.view.CursorLon, work.At(ColTable)));
  // The station goes on receiving during the questions: the row follows its station.
  const HeldRow held(RowTable::Stations, h0);
  const bool accepted = EditPositionLine(work);
  // The index is asked again after the questions and is negative when the row has gone; h0 may by
  // then name another station.
  const int h = held.Index();
  if (accepted && !G.set.LockOn && h >= 0) {
    if (h != 0) work.Set(ColKind, '+');
    G.dec.WorkLine = work;
    CommitStationRow(h, work);
    if (h == 0) {
      StoreOwnPosition();
      G.dec.OwnPositionUnset = false;
      OwnPositionEntered();
      G.tx.PositionPeriod = 5;
      G.tx.NextPositionDue = Now();
    } else if (h < SendRowCount) {
      G.dec.StationSendStep[size_t(h)] = 5;
      G.dec.StationSendTime[size_t(h)] = Now();
    }
  }
  G.dec.HookedIndex = -1;
}

// ---- Net control relay and game ---------------------------------------------------------------

void ToggleNetControl() {
  if (G.tx.NetControlOn) {
    G.tx.NetControlOn = false;
    ShowMessage("");
    return;
  }
  const Reply period = Ask("Enter cycle period", G.tx.NetControlPeriod);
  if (period.cancelled) return;  // the relay stays off
  G.tx.NetControlOn = true;
  G.tx.NetControlIndex = 1;
  G.tx.NetControlPeriod = period.number;
}

void NetControlStep() {
  auto& tx = G.tx;
  if (!tx.NetControlOn || !G.set.UplinksOn) return;
  // The clock counts from local midnight: when it has started again, so does the cycle (a plain
  // difference would keep the relay silent until the clock passed the last cycle's time again).
  if (Now() < tx.NetControlLastCycle) tx.NetControlLastCycle = 0;
  if (Now() - tx.NetControlLastCycle <= tx.NetControlPeriod) return;
  const int top = G.dec.StationTop;
  tx.NetControlIndex += 1;
  if (tx.NetControlIndex > top) tx.NetControlIndex = 1;
  for (int i = tx.NetControlIndex; i <= top; ++i) {
    // At most one '*' row goes out per cycle. The search does not wrap, so rows before the index
    // wait for a later cycle.
    if (G.dec.StationLine[size_t(i)].At(ColKind) == '*') {
      NetControlSend(i);
      tx.NetControlIndex = i;
      break;
    }
  }
  // Set even when no row was found, so the table is searched once per period and not on each call.
  tx.NetControlLastCycle = Now();
}

void NetControlSend(int index) {
  // The forced mark is held only for this one call; left set, it would make BuildStatusPacket skip
  // the TNC dialogue later.
  G.tx.XmtNow = "X";
  ObjectStep(index);
  G.tx.XmtNow.clear();
}

void ShowGameCounters() {
  ShowNote("My Move #" + NumText(G.tx.MyMoveCount) + "    His #" + NumText(G.tx.HisMoveCount));
}

void GameMoveHeard(std::string_view line, int headerEnd) {
  if (!G.set.GameOn) return;
  // In the plain "=" form, row column 51, behind "Move #" at 45, is character 34 of the packet:
  // '=' is 1 and column 19 is 2.
  G.tx.HisMoveCount = float(text::Val(text::MidView(line, headerEnd + 34, 4)));
  ShowGameCounters();
}

void ResetGameCounters() {
  G.tx.MyMoveCount = 0;
  G.tx.HisMoveCount = 0;
}

}  // namespace kelm
