// The payload dispatcher (see dispatcher.h). DoRcvPkt runs the clean-up and Parsepak of the
// header unit, then Dispatch, whose steps are the routines below; a step that ends the packet
// skips to the status-row echo, one that ends decoding still remembers the header.
#include "decode/dispatcher.h"

#include <cmath>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/handoffs.h"
#include "decode/header.h"
#include "decode/line_clock.h"
#include "decode/message_text.h"
#include "decode/mic_e.h"
#include "decode/objects.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {

using text::CharAt;
using text::InStr;
using text::LeftView;
using text::MidView;

namespace {

std::string gScratch;  // reused while a line or an entry is built

// «Call9 ddhhmm text», the layout of status and traffic entries (built in a reused buffer).
const std::string& EntryText(std::string_view text) {
  static std::string e;
  e.assign(G.dec.rx.Call9);
  e += ' ';
  e += LocalDayTime();
  e += ' ';
  e.append(text);
  return e;
}

// The remote transmitter switch is obeyed only when the station holds a check number and the
// request carries it (as the product of two 3-digit fields) on today's date.
bool RemoteSwitchObeyed(std::string_view payload) {
  const std::string key = text::Trim(G.set.RemoteSwitchKey);
  if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos) return false;
  const double check = text::Val(key);
  if (check <= 0) return false;
  const double product = text::Val(MidView(payload, 12, 3)) * text::Val(MidView(payload, 25, 3));
  return product == check && MidView(payload, 32, 2) == LocalDayTime().substr(0, 2);
}

// Queries and remote commands. True when decoding ends here.
bool QueriesAndCommands(std::string& line) {
  auto& d = G.dec;
  const float now = Clock().now;
  const std::string_view payload = MidView(line, d.rx.HeaderEnd + 1);
  // Every query and command below starts with "?" or "P", or has "S" as its second character.
  if (CharAt(payload, 1) != '?' && CharAt(payload, 1) != 'P' && CharAt(payload, 2) != 'S') return false;
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
  const std::string_view query = LeftView(payload, 6);
  if (query.size() == 6 && query[0] == '?' && upper(query[1]) == 'K' && upper(query[2]) == 'E' &&
      upper(query[3]) == 'L' && upper(query[4]) == 'M' && query[5] == '?') {
    AnswerQuery(line, d.rx.HeaderEnd, d.rx.Call9, 1);
    return true;
  }
  // A weather query from the network is not answered on the radio (the network has the report).
  if (LeftView(payload, 4) == "?WX?" && d.StationLine[0].At(ColSymbol) == '_') {
    if (!d.rx.FromNetwork) SetNextPositionDue(now + float(platform::Rnd() * 30));
    return true;
  }
  if (MidView(payload, 2, 6) == "SWTAI>" && MidView(payload, 19, 2) == LocalDayTime().substr(2, 2)) {
    platform::Screen().PrintAt(12, 20, payload);
    if (RemoteSwitchObeyed(payload)) {
      G.set.TransmitOn = false;
      NetMinimizeStarted(now);  // the main loop switches transmission back on later
      return true;
    }
  }
  if ((LeftView(payload, 6) == "Ping! " || LeftView(payload, 4) == "?CQ?") &&
      std::fabs(now - d.LastCqTime) > 10) {
    d.LastCqTime = now;
    PlayMorse("CQ");
    return true;
  }
  return false;
}

// Raw weather-station records. True when the weather decoder took the packet.
bool RawWeather(std::string& line) {
  auto& d = G.dec;
  const std::string_view payload = MidView(line, d.rx.HeaderEnd + 1);
  int n = int(payload.size());
  if (n == 46 || n == 50) n = 42;
  if (n == 53 || n == 57) n = 49;
  const char type = d.rx.DataType == '*' ? '#' : d.rx.DataType;
  if (type == '#' && n == 14) return RawWeatherData(d.rx.Call9, line, 14, d.rx.HeaderEnd);
  // A "$ULT" record's data begins at its third character, the "L" (its fields then stand where
  // those of a "!!" record do, counted from the ":").
  if (n == 49 && LeftView(payload, 4) == "$ULT")
    return RawWeatherData(d.rx.Call9, line, 49, d.rx.HeaderEnd + 3);
  if (n == 42 && LeftView(payload, 2) == "!!") return RawWeatherData(d.rx.Call9, line, 42, d.rx.HeaderEnd);
  return false;
}

// An item becomes an object of the same name, stamped with the receive time. Its flag is the
// first "!" (live) or "_" (killed) after the data type; an item name holds neither, and a kill
// flag stands within the first 11 payload characters (a name of up to 9).
void ItemToObject(std::string& line) {
  auto& d = G.dec;
  const int live = InStr(d.rx.HeaderEnd + 2, line, "!");
  int killed = InStr(d.rx.HeaderEnd + 2, line, "_");
  if (killed > d.rx.HeaderEnd + 11) killed = 0;
  const int c = (live > 0 && (killed == 0 || live < killed)) ? live : killed;
  if (c == 0) return;
  const char flag = line[size_t(c - 1)] == '_' ? '_' : '*';
  gScratch.assign(LeftView(line, c - 1));
  gScratch.append(text::Space(11 - (c - d.rx.HeaderEnd)));
  gScratch += flag;
  gScratch.append(ZuluStamp());
  gScratch.append(MidView(line, c + 1));
  line.swap(gScratch);
  line[size_t(d.rx.HeaderEnd)] = ';';
  d.rx.DataType = ';';
  d.rx.LineLength = int(line.size());
}

// An object in the old form: a 9-character name, its flag and a time-stamped position, with no
// data type of its own; recognised by the latitude's hemisphere at payload character 25. A
// payload that starts with a report kind of its own (position, object, item) is never one: the
// bytes of a compressed position or a comment could otherwise pass for a flag and a hemisphere.
bool OldFormObject(std::string_view line) {
  const char type = G.dec.rx.DataType;
  if (type == '!' || type == '=' || type == '/' || type == '@' || type == ';' || type == ')') return false;
  const int hemisphere = CharAt(line, G.dec.rx.HeaderEnd + 25);
  return hemisphere == 'N' || hemisphere == 'S';
}

// The payload is filed in the latest-status lines, and new status in the traffic list.
void FileStatus(const std::string& line) {
  auto& d = G.dec;
  int k = FindStatusLine(d.rx.Call9);
  if (k < 0) k = AddStatusLine(d.rx.Call9);
  TextLine80& entry = d.StatusLines[size_t(k)];
  if (!std::string_view(d.rx.PacketTo).starts_with("ID")) {
    const bool changed = text::RTrimView(entry.Mid(18)) != text::RTrimView(d.rx.ReportText);
    d.rx.PacketTag = "BCN:";
    const std::string& fresh = EntryText(d.rx.ReportText);
    entry = fresh;
    d.rx.FiledStatusEntry = k;
    const char first = d.rx.ReportText.empty() ? ' ' : d.rx.ReportText[0];
    if (first == '>') d.rx.PacketTag = "STA:";
    if (changed) {
      const bool wholeLine = G.set.SpaceOn || G.set.MscatterOn;
      const bool isStatus = wholeLine || first == '>' || first == '@' || first == ':' || first == 'T';
      if (isStatus || !G.set.OtherFilterOn) {
        AppendChrono(wholeLine ? std::string_view(line) : std::string_view(fresh));
        if (G.set.CwReadOn) ReadNewestAloud();
      }
      d.rx.PacketTag = "New:";
    }
    RefreshStatusPage();
  } else {
    d.IdCount += 1;
    if (d.rx.NewStationFlag) {
      entry.SetMid(18, text::Pad(".TNC ID:" + d.rx.ReportText, 80 - 18 + 1));
      d.rx.FiledStatusEntry = k;
    }
  }
  if (MidView(NewestChrono(), 18, 2) == "T#" && OnTelemetryPage())
    DrawTelemetryPage(false);
}

// The same station and data type within 10 s is a duplicate (messages and objects excepted). A
// packet heard on the radio is never the duplicate of its copy from the network feed: the radio
// copy tells how the station is heard (direct, or no longer on the network only).
bool IsDuplicate(float now) {
  auto& d = G.dec;
  if (std::fabs(now - d.LastDupTime) > 10) d.LastDupCall.clear();
  const bool radioAfterNetwork = d.LastDupFromNetwork && !d.rx.FromNetwork;
  if (d.rx.DataType == d.LastDupType && d.rx.DataType != ':' && d.rx.DataType != ';' &&
      d.rx.Call9 == d.LastDupCall && !radioAfterNetwork) {
    d.rx.PacketTag = "DUP:";
    return true;
  }
  d.LastDupTime = now;
  d.LastDupType = d.rx.DataType;
  d.LastDupCall = d.rx.Call9;
  d.LastDupFromNetwork = d.rx.FromNetwork;
  return false;
}

// Finds the sending station or adds it (a kill for an unknown station adds nothing); a new
// station, or one that sends from a "BOX", gets a vicinity estimate.
void FindOrAddStation(std::string& line) {
  auto& d = G.dec;
  d.CurStation = FindStation(d.rx.Call9);
  if (d.CurStation < 0) {
    if (d.rx.DataType == '-') {
      d.rx.PacketTag = "Kll:";
    } else {
      AddStation(d.rx.Call9);
      VicinityEstimate(line, d.rx.FromEnd);
      d.rx.SkipNewEntry = false;
    }
  } else if (InStr(d.rx.FromEnd, line, "BOX") > 0) {
    VicinityEstimate(line, d.rx.FromEnd);
  }
  if (std::string_view(d.rx.PacketTo).starts_with("SPCL") && d.CurStation >= 0)
    d.StationLine[size_t(d.CurStation)].Set(ColMark, 'S');
}

// The length of the destination call: its letters and digits up to the first other character (the
// path's comma, the SSID's dash, the header's end).
int DestinationLength(const std::string& line) {
  const auto& d = G.dec;
  int n = 0;
  for (int k = d.rx.FromEnd + 2; k < d.rx.HeaderEnd; ++k, ++n) {
    const int c = CharAt(line, k);
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) break;
  }
  return n;
}

// A Mic-E packet is rewritten into the plain form; new telemetry goes to the traffic list.
// The latitude and the message bits live in the six destination characters: a shorter destination
// carries no position, and reading six characters anyway would take them from the path or the
// payload (a garbage latitude, a false emergency). Such a report keeps its text, filed as status.
void UnpackMicE(std::string& line) {
  auto& d = G.dec;
  if (DestinationLength(line) < 6) {
    d.rx.AcceptCode = Acceptance::Decode;
    return;
  }
  const std::string dest(MidView(line, d.rx.FromEnd + 2, 6));
  DecodeMicE(dest, line, d.rx.HeaderEnd, d.rx.MicETelemetryText, d.rx.MicEStatusText);
  d.rx.LineLength = int(line.size());
  if (!d.rx.MicETelemetryText.empty() &&
      d.rx.MicETelemetryText != text::RTrimView(MidView(NewestChrono(), 18, 25)))
    AppendChrono(EntryText(d.rx.MicETelemetryText));
}

// Kill markers: a kill flag "_" becomes "-", at the flag of an object (payload character 11, or
// 10 in the old form) and of an item (converted to an object first), and nowhere else: the same
// characters of other reports are symbol codes, compressed latitude bytes or comment text, which
// a blind rewrite would corrupt. Payload character 10 is still recorded as the object flag. Also
// counts the station's activity. Returns payload character 11 as it was.
char MarkKills(std::string& line) {
  auto& d = G.dec;
  const int h0 = d.rx.HeaderEnd;
  if (d.rx.DataType == ')') {
    ItemToObject(line);
    d.rx.ItemForm = d.rx.DataType == ';';
  }
  d.rx.ObjectFlag = char(CharAt(line, h0 + 10));
  if (d.rx.ObjectFlag == '_' && OldFormObject(line)) line[size_t(h0 + 9)] = '-';
  if (d.CurStation > 0 && d.KeepHistory) CountActivity(d.CurStation);
  const char char11 = char(CharAt(line, h0 + 11));
  if (char11 == '_' && d.rx.DataType == ';') line[size_t(h0 + 10)] = '-';
  return char11;
}

// The fields of a message payload in the packet record; `colonPos` is the ":" that opens the
// addressee field.
void RecordMessageFields(std::string_view line, int colonPos) {
  auto& msg = G.dec.rx.Message;
  msg.present = true;
  msg.to.assign(text::RTrimView(MidView(line, colonPos + 1, 9)));
  const std::string_view said = MidView(line, colonPos + 11);
  const Answer answer = ReadAnswer(said);
  msg.answer = answer.kind != AnswerKind::None;
  if (answer.kind == AnswerKind::Ack) {
    msg.acks.assign(answer.number);
  } else if (answer.kind == AnswerKind::Reject) {
    msg.rejects.assign(answer.number);
  } else {
    const MessageText m = SplitMessageText(said);
    msg.text.assign(m.text);
    msg.number.assign(m.number);
    msg.acks.assign(m.repliesTo);
  }
}

// Messages and bulletins go to the message side. True when it took the packet.
bool TakeMessage(std::string& line) {
  auto& d = G.dec;
  // Only a packet of data type ":" is a message: a ":" at payload character 10 of any other
  // report (a byte of a compressed position, say) does not make one, and its position is kept.
  if (d.rx.DataType != ':') return false;
  bool marked = false;
  if (d.rx.DataType == ':' && CharAt(line, d.rx.HeaderEnd + 11) == ':') {
    d.rx.ObjectFlag = ':';
    d.rx.HeaderEnd += 1;
    marked = true;
  }
  auto alsoMarked = [&] {
    const int h = d.rx.HeaderEnd;
    const int dash = InStr(h + 4, line, "-");
    return MidView(line, h + 7, 3) == "   " || (dash > 0 && dash < h + 8) || MidView(line, h + 1, 3) == "BLN";
  };
  if (d.rx.ObjectFlag == ':' && (marked || alsoMarked())) {
    RecordMessageFields(line, d.rx.HeaderEnd);
    ReceiveMessage(line, d.rx.HeaderEnd, d.rx.Call9);
    return true;
  }
  return false;
}

// Objects (an item was made one by MarkKills): an object packet takes the row of its name.
// `char11` is payload character 11 before the kill-marker rewrite. False when the packet kills an
// object the table does not hold (decoding ends, the header is not remembered).
bool TakeObject(std::string& line, char char11) {
  auto& d = G.dec;
  bool taken = false, killed = false;
  if (d.rx.DataType == ';' && (CharAt(line, d.rx.HeaderEnd + 11) == '*' || char11 == '_')) {
    line.erase(size_t(d.rx.HeaderEnd), 1);
    ReceiveObject(line, d.rx.FromEnd, d.rx.HeaderEnd, d.rx.Call9, taken, true);
    killed = char11 == '_';
  } else if ((d.rx.ObjectFlag == '*' || d.rx.ObjectFlag == '_') && OldFormObject(line)) {
    ReceiveObject(line, d.rx.FromEnd, d.rx.HeaderEnd, d.rx.Call9, taken, false);
    killed = d.rx.ObjectFlag == '_';
  }
  d.rx.ObjectTaken = taken;
  if (taken) {
    d.rx.ObjectKind = d.rx.ItemForm ? ')' : ';';
    d.rx.ObjectName = d.rx.Call9;
    d.rx.ObjectKilled = killed;
  }
  d.rx.LineLength = int(line.size());
  if (d.rx.ObjectFlag == '_' && d.CurStation == -1) {
    d.rx.PacketTag = "Kld:";
    return false;
  }
  return true;
}

// The report itself by its data-type character: NMEA, positionless weather, else the position
// step and, for what is left, the latest-status lines.
void DecodeReport(std::string& line) {
  auto& d = G.dec;
  d.rx.DataType = char(CharAt(line, d.rx.HeaderEnd + 1));
  if (d.rx.DataType == '$') {
    if (d.CurStation >= 0)
      d.rx.RowUpdate.assign(d.StationLine[size_t(d.CurStation)].View());
    else
      d.rx.RowUpdate.clear();
    HandleNmea(line, d.rx.HeaderEnd, d.rx.Call9, d.rx.RowUpdate);
    return;
  }
  // A "_" payload not laid out as a weather report goes on as any other payload.
  if (d.rx.DataType == '_' && d.CurStation > 0 && PositionlessWeather(line, d.rx.HeaderEnd)) return;
  d.rx.PacketTag = "KEL:";
  d.rx.ReportText.assign(MidView(line, d.rx.HeaderEnd + 1, 63));
  d.rx.StatusPending = true;
  PositionStep(line);
  if (d.rx.StatusPending && !d.rx.ObjectTaken) FileStatus(line);
  // The tag says what became of the report's position, not of its text.
  if (d.rx.BadPosition) d.rx.PacketTag = "Pos?";
}

// The payload of an accepted line, step by step. False when the packet ends here without its
// header being remembered (a duplicate, a kill of an unknown object).
bool Dispatch(std::string& line) {
  auto& d = G.dec;
  const float now = Clock().now;
  d.rx.DataType = char(CharAt(line, d.rx.HeaderEnd + 1));
  if (IsDuplicate(now)) return false;
  FindOrAddStation(line);
  if (d.rx.AcceptCode == Acceptance::MicE) UnpackMicE(line);
  if (QueriesAndCommands(line) || RawWeather(line)) return true;
  if (G.set.AutoSpaceOn && InStr("R0MIRW5RRR", LeftView(d.rx.Call9, 5)) > 0) d.LastSpaceHeard = now;
  const char char11 = MarkKills(line);
  if (TakeMessage(line)) return true;
  if (!TakeObject(line, char11)) return false;
  DecodeReport(line);
  return true;
}

}  // namespace

void DoRcvPkt(std::string& line) {
  auto& d = G.dec;
  G.diag.LastOperation = "In DoRcvPkt";
  ReadLineClock();
  d.CurStation = -1;  // the packet record itself was reset as the line entered (HandOnRxLine)

  const LineRoute route = PrepareLine(line);
  if (route == LineRoute::Left) {
    G.diag.LastOperation = "Finished RcvPkt";
    return;
  }
  if (route == LineRoute::Parse) {
    Parsepak(line);
    if (d.rx.AcceptCode != Acceptance::Ignore && Dispatch(line)) RememberHeader(line);
  }

  // The tag on the status row (the watched weather station's line follows the commit).
  if (line.size() > 12) EchoPacketLine(d.rx.PacketTag, 2);
  G.diag.LastOperation = "Finished RcvPkt";
}

}  // namespace kelm
