// The setup and operating status lines at the bottom of the screen (rows R-1 and R, declared in
// serial/handoffs.h): what the station is set to and doing, summed up from every subsystem's
// settings and state, with the ports' states at the end.
#include "core/state.h"
#include "platform/screen.h"
#include "serial/handoffs.h"
#include "serial/ports.h"
#include "text/text.h"
#include "transmit/transmit_state.h"

namespace kelm {

using text::NumText;
using text::Pad;

void DrawSetupStatus() {
  const Settings& s = G.set;
  std::string line;
  line += s.DfspMode == 55 ? " DFS " : s.DfspMode == 66 ? " DFj " : "     ";

  std::string dev = "| TNC ";
  if (s.TncType == -1) dev = "| AEA ";
  if (s.TncType == 3) dev = "| KAN ";
  if (s.TncType == 4) dev = "|THD7 ";
  if (s.TncType >= 8) dev = "| PAC ";
  if (s.WxStationKind != 0) dev = s.WxStationKind <= -4 ? "| dvs " : "| wx  ";
  if (s.DfUnitKind != 0) dev = "| DF  ";
  if (s.GpsPortMode != 0) dev = s.GpsPortMode == 99 ? "| my$ " : "| spm ";
  if (s.HspMode != 0) dev = s.HspMode == -2 ? "| esp " : "| hsp ";
  if (s.GpsOn) dev = "| gps ";
  if (s.StreetOutputOn) dev = "|strts";
  if (s.OutGgaOn) dev = "|G-OUT";
  if (s.OutNewGga) dev = "|G-ALL";
  if (s.GpsOn || s.GpsPortMode != 0 || s.WxStationKind != 0 || s.StreetOutputOn) dev = text::UCase(dev);
  if (s.AuxOff) dev = "| OFF ";
  line += dev;

  std::string setup;
  if (s.ScreenSaverOn) {
    setup = "| SCRNSVR ";
  } else {
    setup = "| " + s.TncBaud + text::Right("  " + NumText(s.TimeZone), 4);
  }
  if (s.GroundLevelFt != 0) setup = "| AGL=" + text::Right("   " + NumText(s.GroundLevelFt), 4);
  if (s.RedrawOn) setup = "| REDRAW  ";
  if (s.LockOn) setup = "| LOCKED  ";
  line += setup;

  line += s.WxLogOn ? std::string("|LogW") : "|" + NumText(s.CwSpeedWpm);
  if (s.HfGateFilterOn) {
    line += "|GFL";
  } else if ((s.GpsOn || s.GpsPortMode != 0) && s.NmeaSentences < 0) {
    line += "|RMC";
  } else if ((s.GpsOn || s.GpsPortMode != 0) && s.NmeaSentences > 0) {
    line += "|GGA";
  } else {
    line += "|   ";
  }
  line += s.JunkFilterOn ? "| JUNK " : "|filtrs";
  line += "|" + text::Right(NumText(s.AuxRefreshSecs) + "/" + text::NumBare(s.AuxTransmitSecs), 7);
  line += s.DgpsOn ? "|DGPS" : (s.BeepsOff ? "|beep" : "|BEEP");
  line += "|MYA " + Pad(text::Left(s.HfMode ? s.HfAlias : s.VhfAlias, 5), 5);
  std::string alt;
  for (int i = 1; i <= 3; ++i)
    alt += "|" + s.AltPaths[size_t(i)].name + text::Right(NumText(s.AltPaths[size_t(i)].percent), 2);
  line += Pad(alt, 15);
  line += "|" + Pad(text::Left(s.MapListExt, 4), 4);
  platform::ColourScope c(platform::colour::Cyan);
  platform::Screen().PrintAt(G.scr.ScreenRows - 2, 1, Pad(line, 80));
  DrawOperStatus();
}

void DrawOperStatus() {
  Settings& s = G.set;
  // A station without a TNC never transmits, unless its own packets go to a network feed.
  if (!s.TncPortOn && (text::Trim(s.FeedServer).empty() || !s.FeedSendOn)) s.TransmitOn = false;
  std::string line = s.TransmitOn ? " XMT " : " xmt ";
  line += G.tx.QrtOn ? "| QRT " : (s.LogOn ? "| LOG " : "| log ");
  line += s.UplinksOn ? "|UP" : "|up";
  line += s.CompressedOn ? "|CMP" : "|...";
  line += s.DeadReckoningOn ? "|DR" : "|dr";
  line += s.FreqOn ? "|FREQ" : (s.CwReadOn ? "| CW " : "| cw ");
  line += s.PosFilterOn ? "|pfl" : "|PFL";
  if (!s.OtherFilterOn || s.SpaceOn || s.MscatterOn) {
    line += "| OTHR ";
  } else {
    line += s.SpecialMode ? "|*SPCL*" : "| BCNS ";
  }
  line += s.TwoPortMode ? "| 2*" : "|   ";
  line += s.HfMode ? "HF  " : "VHF ";
  line += s.FadeMinutes != 0 ? "|FADE" : "|fade";
  const std::string path = s.LanMode == -1 ? std::string(" ON ZIPLAN") : s.UnprotoPath;
  line += "|" + text::Mid(path + text::Space(28), 2, 28);
  // The ports in use end the line with their state ("TNC OK", "TNC down"), so a missing device or
  // a dropped link shows; a long path gives way to it.
  const std::string ports = PortStateText();
  if (!ports.empty()) line = Pad(line, 80 - int(ports.size()) - 1) + "|" + ports;
  platform::ColourScope c(platform::colour::Cyan);
  platform::Screen().PrintAt(G.scr.ScreenRows - 1, 1, Pad(line, 80));
}

}  // namespace kelm
