// The monitor header (see header.h).
#include "decode/header.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/df_bearing.h"
#include "decode/handoffs.h"
#include "decode/line_clock.h"
#include "platform/screen.h"
#include "serial/hsp_switch.h"
#include "serial/ports.h"
#include "serial/tnc_control.h"
#include "text/text.h"

namespace kelm {

using text::CharAt;
using text::InStr;
using text::LeftView;
using text::MidView;

namespace {

std::string gScratch;  // reused while a relayed line is rebuilt

// `out` := `s` blank-padded or cut to 9 characters (reusing out's storage); `s` is a view of
// `line`. The characters are gathered in registers and stored in two writes, so the comparisons
// that read `out` at once get the stored values forwarded instead of waiting for the writes.
void AssignPadded9(std::string& out, std::string_view s, const std::string& line) {
  constexpr uint64_t Blanks8 = 0x2020202020202020ull;
  uint64_t lo = Blanks8;
  char hi = ' ';
  const char* end = line.data() + line.size();
  if (s.size() >= 8) {
    std::memcpy(&lo, s.data(), 8);
    if (s.size() >= 9) hi = s[8];
  } else if (std::endian::native == std::endian::little && !s.empty() && s.data() >= line.data() &&
             end - s.data() >= 8) {
    // Eight characters of the line read at once, those past `s` replaced by blanks.
    std::memcpy(&lo, s.data(), 8);
    const uint64_t keep = (uint64_t(1) << (8 * s.size())) - 1;
    lo = (lo & keep) | (Blanks8 & ~keep);
  } else if (!s.empty()) {
    char b[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(b, s.data(), s.size());
    std::memcpy(&lo, b, 8);
  }
  if (out.size() != 9) out.resize(9);
  std::memcpy(out.data(), &lo, 8);
  out[8] = hi;
}

// Characters a monitor line may start with; anything else before them is line noise.
bool StartsLine(char c) {
  return c == ' ' || c == '$' || c == '%' || c == '*' || (c >= '@' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The first two destination characters occur in one of the texts of this protocol's destinations
// (a plain substring test, answered from a table of every character pair in them).
bool IsProtocolDestination(std::string_view to2) {
  // For each first character, a bit per second character that follows it in the texts (bits 0-25
  // "A"-"Z", bit 26 ","); every character of the texts is one of those.
  auto bit = [](char c) { return c == ',' ? 26 : (c >= 'A' && c <= 'Z') ? c - 'A' : -1; };
  static const std::array<uint32_t, 128> follows = [&] {
    std::array<uint32_t, 128> f{};
    for (std::string_view t :
         {"AC,AI,AN,KE,BE,ID,CQ,DF,DR,DX,GP,JA,MA,MI,NE,NA", "PH,RA,QS,QT,SA,SI,SK,SP,SY,TC,TE,TR,WI,WX,ZI"})
      for (size_t i = 0; i + 1 < t.size(); ++i) f[size_t(t[i])] |= uint32_t(1) << bit(t[i + 1]);
    return f;
  }();
  if (to2.size() != 2) return false;
  const unsigned char first = static_cast<unsigned char>(to2[0]);
  const int second = bit(to2[1]);
  return first < 128 && second >= 0 && (follows[first] >> second & 1) != 0;
}

// A raw NMEA sentence of the own GPS sharing the TNC port.
void OwnGpsSentence(const std::string& line) {
  auto& d = G.dec;
  d.CurStation = 0;
  const std::string call(d.StationLine[0].Mid(1, 9));
  std::string work(d.StationLine[0].View());
  if (HandleNmea(line, 0, call, work)) {
    d.rx.RowUpdate = work;
    d.rx.CommitRowFlag = true;
  }
}

}  // namespace

LineRoute PrepareLine(std::string& line) {
  auto& d = G.dec;
  // (Only a line starting with one of the characters of "p1 p2 " can match it.)
  if (!line.empty() && (line[0] == 'p' || line[0] == '1' || line[0] == ' ' || line[0] == '2') &&
      InStr("p1 p2 ", LeftView(line, 3)) > 0)
    line.erase(0, std::min<size_t>(3, line.size()));

  // Leading junk, at most length - 1 characters of it.
  size_t cut = 0;
  const size_t most = line.empty() ? 0 : line.size() - 1;
  while (cut < most && !StartsLine(line[cut])) ++cut;
  line.erase(0, cut);

  // Lines from the network feed never act on the TNC, the aux port or terminal mode: they were not
  // heard on this radio channel, and what they hold is anyone's on the internet.
  const bool network = d.rx.FromNetwork;

  // Net relay: the master station puts LAN traffic on the air addressed to ZIP.
  if (G.set.LanMode == 1 && !network) {
    const int air = InStr(4, line, ">AIR:");
    if (air > 0) {
      std::string relay = "}";
      relay.append(LeftView(line, air));
      relay += "ZIP";
      relay.append(MidView(line, air + 4));
      TncWrite(TncSafe(relay) + '\r');  // text from the air never acts on the TNC
    }
  }

  const int rows = G.scr.ScreenRows;
  if (OnStationView()) {
    std::string shown;
    if (d.ViewShowsData) {
      shown.assign(LeftView(line, 9));
      shown.append(MidView(line, InStr(7, line, ":"), 70));
    } else {
      shown.assign(LeftView(line, 79));
    }
    platform::Screen().PrintAt(rows - 1, 2, text::Pad(shown, 79));
  } else {
    d.ViewShowsData = false;
  }
  if (line.size() > 12 && !HspSwitchOnGps()) EchoPacketLine(line, 6);  // GPS lines are not echoed
  if (std::string_view(line).starts_with("*** CON") && !G.scr.ScreenDozing && !network) {
    TncTerminal("T", line);
    return LineRoute::Left;
  }
  if (int(line.size()) > MaxDecodedLine) {
    d.rx.PacketTag = "Long";
    return LineRoute::Settled;
  }

  // Raw GPS and DF lines on the TNC port.
  const bool gpsSharesPort = G.set.GpsPortMode == -1 || G.set.HspMode != 0;
  if (gpsSharesPort && !network && CharAt(line, 1) == '$' && CharAt(line, 7) == ',') {
    OwnGpsSentence(line);
    return LineRoute::Settled;
  }
  const int deferred = G.dec.DeferredRow;
  if (deferred >= 0 && deferred <= d.StationTop && !network && MidView(line, 4, 4) == "VTG,") {
    const std::string call(d.StationLine[size_t(deferred)].Mid(1, 9));
    HandleNmea(line, 0, call, G.dec.DeferredRowText);
    d.rx.PacketTag = "LN2:";
    return LineRoute::Settled;
  }
  if (G.set.DfspMode == 66 && !network && line.size() < 12 && InStr(LeftView(line, 2), "%") > 0) {
    ReadDfTncLine(line);
    return LineRoute::Settled;
  }
  if (CharAt(line, 1) == '$') return LineRoute::Settled;
  return LineRoute::Parse;
}

namespace {

// Source column and header end; relayed packets are unwrapped one level per pass. False when the
// line has no usable source (tag "No>:").
bool FindSourceAndHeaderEnd(std::string& line) {
  auto& d = G.dec;
  for (;;) {
    d.rx.FromEnd = InStr(4, line, ">") - 1;
    d.rx.HeaderEnd = InStr(7, line, ":");
    d.rx.LineLength = int(line.size());
    if (d.rx.FromEnd < 3 || d.rx.FromEnd > 10) {
      d.rx.PacketTag = "No>:";
      return false;
    }
    if (d.rx.HeaderEnd < 1 || CharAt(line, d.rx.HeaderEnd + 1) != '}') break;
    const int inner = InStr(d.rx.HeaderEnd + 9, line, ":");
    if (inner == 0) break;  // incomplete relay: decoded as the outer packet
    gScratch.assign(MidView(line, d.rx.HeaderEnd + 2, inner - d.rx.HeaderEnd - 2));
    gScratch += ',';
    gScratch.append(LeftView(line, d.rx.HeaderEnd));
    gScratch.append(MidView(line, inner + 1));
    line.swap(gScratch);
  }
  return true;
}

// The own packet heard back (tag "My:"); in space mode a digipeated copy is celebrated. True when
// decoding ends here (all but the own GPS sentences echoed by a digipeater).
bool OwnPacketHeardBack(const std::string& line, int firstStar) {
  auto& d = G.dec;
  const int h = d.rx.HeaderEnd;
  if (std::memcmp(d.rx.Call9.data(), d.StationLine[0].c.data(), 9) == 0) {  // (Call9 has 9 characters)
    d.rx.PacketTag = "My:";
    // The own packet from the network feed says nothing of the radio: it neither counts as heard
    // back nor as digipeated, and moves no due time.
    if (d.rx.FromNetwork) return true;
    d.LastOwnHeardTime = Clock().now;
    const bool gpsEcho = G.set.GpsPortMode == 99 && h > 0 && CharAt(line, h + 1) == '$';
    if (gpsEcho) d.rx.PacketTag = "MY$";
    if (G.set.SpaceOn && firstStar > d.rx.FromEnd + 2 && firstStar < h) {
      const int row = G.scr.ScreenRows - (OnStationView() ? 2 : 0);
      platform::Screen().PrintAt(
          row, 1, " CONGRATS!!!   YOUR PACKET WAS DIGIPEATED!!  EVERYONE ELSE SHOULD SEE YOU TOO! ");
      PlayMorse("HI HI HI");
      d.LastDigiSuccessTime = Clock().now;
      OwnPacketDigipeated();
    }
    if (!gpsEcho) return true;
  }

  return false;
}

// Headers the station refuses: too short, no payload, a path longer than PathLengthLimit, an HF
// gateway with the gateway filter on. True when refused (the tag says why).
bool HeaderRefused(const std::string& line, int firstStar) {
  auto& d = G.dec;
  const int h = d.rx.HeaderEnd;
  if (h < 7 || d.rx.FromEnd + 3 > h) {
    d.rx.PacketTag = "Hdr?";
    return true;
  }
  if (!G.set.MscatterOn && !G.set.SpaceOn && int(line.size()) - 3 < h) {
    d.rx.PacketTag = "Hdr?";
    return true;
  }
  if (G.set.PathLengthLimit != 0 && firstStar > 0 && firstStar < h &&
      firstStar > d.rx.FromEnd + 8 + G.set.PathLengthLimit) {
    d.rx.PacketTag = ">>>*";
    return true;
  }
  if (G.set.HfGateFilterOn && InStr(d.rx.FromEnd, line, "GATE") > 0) {
    d.rx.PacketTag = "GFL*";
    return true;
  }

  return false;
}

// The destination: two to six characters, the SSID cut off, into PacketTo. The TNC of type -1
// prints the path as ">"-separated calls, so its destination follows the last ">" of the header.
void ReadDestination(const std::string& line) {
  auto& d = G.dec;
  const int h = d.rx.HeaderEnd;
  if (G.set.TncType == -1) {
    for (;;) {
      const int gt = InStr(d.rx.FromEnd + 3, line, ">");
      if (gt == 0 || gt >= h) break;
      d.rx.FromEnd = gt - 1;
    }
  }
  int end = std::min(d.rx.FromEnd + 8, h);
  for (int k = d.rx.FromEnd + 4; k <= end - 1; ++k)
    if (CharAt(line, k) < '0') {
      end = k;
      break;
    }
  AssignPadded9(d.rx.PacketTo, MidView(line, d.rx.FromEnd + 2, end - d.rx.FromEnd - 2), line);
}

// Acceptance into AcceptCode: each rule in turn, later rules overriding earlier ones.
void Accept(const std::string& line) {
  auto& d = G.dec;
  const int h = d.rx.HeaderEnd;
  const std::string_view to2 = LeftView(d.rx.PacketTo, 2);
  auto to2Is = [&](char a, char b) { return to2[0] == a && to2[1] == b; };
  if (std::memcmp(d.rx.PacketTo.data(), "DGPS     ", 9) == 0) {  // (PacketTo has 9 characters)
    d.rx.PacketTag = "DGPS";
    ShowStatus("DGPS ACTIVE ON FREQ");
    if (G.set.DgpsOn && G.set.GpsOn && !d.rx.FromNetwork) AuxWrite(MidView(line, h + 1));
    if (CharAt(line, h + 20) == '.') d.rx.AcceptCode = Acceptance::Decode;
  }
  if (IsProtocolDestination(to2)) d.rx.AcceptCode = Acceptance::Decode;
  if (G.set.SpecialMode) {
    d.rx.AcceptCode = Acceptance::Ignore;
    if (to2Is('S', 'P') || InStr(h, line, d.StationLine[0].Mid(1, 9)) > 0 || InStr(h + 10, line, ":ACK") > 0)
      d.rx.AcceptCode = Acceptance::Decode;
  }
  if (!G.set.AltNetTo.empty()) {
    d.rx.AcceptCode = Acceptance::Ignore;
    if (std::string_view(MidView(line, d.rx.FromEnd + 2)).starts_with(G.set.AltNetTo))
      d.rx.AcceptCode = Acceptance::Decode;
  }
  if (to2Is('G', 'P')) d.rx.AcceptCode = Acceptance::Decode;
  if (G.set.GameOn) {
    d.rx.AcceptCode = Acceptance::Ignore;
    if (to2Is('G', 'A')) {
      d.rx.AcceptCode = Acceptance::Decode;
      GameMoveHeard(line, h);
    }
  }
  if (G.set.SpaceOn || !G.set.OtherFilterOn || G.set.MscatterOn || CharAt(line, h + 1) == ']')
    d.rx.AcceptCode = Acceptance::Decode;
  // A message addressed to this station is read whatever destination the sender's program gave
  // it: hidden by the destination filter, it was lost without a word, its sender retrying in vain.
  if (d.rx.AcceptCode == Acceptance::Ignore && CharAt(line, h + 1) == ':' &&
      MidView(line, h + 2, 9) == d.StationLine[0].Mid(1, 9))
    d.rx.AcceptCode = Acceptance::Decode;
  if (d.rx.AcceptCode != Acceptance::Ignore) d.rx.PacketTag = "KEL";
}

// Mic-E kinds, recognised by the payload whatever the destination (Acceptance::MicE).
void RecogniseMicE(const std::string& line) {
  auto& d = G.dec;
  const int h = d.rx.HeaderEnd;
  if (int(line.size()) - h >= 8) {
    const char* kind = nullptr;
    switch (CharAt(line, h + 1)) {
      case 29:
        d.rx.AcceptCode = Acceptance::MicE, kind = "Mic-b";
        break;
      case 96:
        d.rx.AcceptCode = Acceptance::MicE, kind = "Mic-E", d.rx.MicEStatusForm = true;
        break;
      case 28:
        d.rx.AcceptCode = Acceptance::MicE, kind = "Old-b";
        break;
      case 39:
        d.rx.AcceptCode = Acceptance::MicE, kind = "Old-E", d.rx.MicEStatusForm = true;
        break;
      default:
        break;
    }
    if (CharAt(line, h + 10) == '>') kind = "TH-D7", d.rx.MicEStatusForm = true;
    if (kind) d.rx.PacketTag = kind;
  }
}

}  // namespace

void Parsepak(std::string& line) {
  auto& d = G.dec;
  d.rx.PacketTag = "To?";
  if (!FindSourceAndHeaderEnd(line)) return;
  const int firstStar = InStr(line, "*");
  const int fromLength = firstStar == d.rx.FromEnd ? d.rx.FromEnd - 1 : d.rx.FromEnd;
  AssignPadded9(d.rx.Call9, LeftView(line, fromLength), line);
  if (OwnPacketHeardBack(line, firstStar)) return;
  if (HeaderRefused(line, firstStar)) return;
  ReadDestination(line);
  Accept(line);
  RecogniseMicE(line);
  // What reaches here and is still not decoded was kept out by the destination filter alone (with
  // the filter off every such line is decoded): counted, so the operator can learn that frames
  // of other programs were heard and left out.
  if (d.rx.AcceptCode == Acceptance::Ignore) ++d.DestinationFiltered;
}

void RememberHeader(const std::string& line) {
  auto& d = G.dec;
  const int cur = d.CurStation;
  if (!d.KeepHistory || cur < 1 || cur > std::min(d.StationTop, MaxStationTop) || d.rx.ObjectFlag == '_') return;
  const int h = d.rx.HeaderEnd;
  kelm::StationHeader& header = d.StationHeader[size_t(cur)];
  const std::string_view head = LeftView(line, std::min(h, 49));
  std::memset(header.c.data() + 1, ' ', header.c.size() - 1);
  if (!head.empty()) std::memcpy(header.c.data() + 1, head.data(), head.size());
  // Heard direct: no digipeater of the header marked as having repeated it. Only a "*" inside
  // the path counts; one in the payload (a comment, a compressed byte) says nothing about how the
  // packet came.
  // A station first heard on the network keeps the mark NetworkOnlyMark until the radio hears it;
  // a line from the network is never heard direct, whatever its path holds.
  if (d.rx.FromNetwork) {
    if (d.rx.NewStationFlag || header.At(1) == NetworkOnlyMark) header.Set(1, NetworkOnlyMark);
    return;
  }
  if (header.At(1) == NetworkOnlyMark) header.Set(1, ' ');
  const int star = InStr(line, "*");
  if (star == 0 || star >= h || star < d.rx.FromEnd) header.Set(1, '*');
}

}  // namespace kelm
