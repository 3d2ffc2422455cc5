// The own GPS read as steps of the main loop (see own_gps.h).
#include "gps/own_gps.h"

#include <string>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "gps/gps_state.h"
#include "gps/nmea.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// Keeps only the line still coming (the text after the last CR).
void KeepLineComing(std::string& text) {
  const size_t cr = text.rfind('\r');
  if (cr != std::string::npos) text.erase(0, cr + 1);
  if (text.size() > size_t(GpsLineLimit)) text.clear();  // no line ends in it: noise
}

void BeginRead() {
  auto& gps = G.gps;
  ShowStatus("Getting NMEA fix... ");
  gps.NmeaFixComplete = false;
  G.dec.NmeaPartialFix = false;
  gps.GotPosition = gps.GotCourse = false;
  gps.Reading = true;
  gps.ReadStart = Now();
  KeepLineComing(gps.AuxText);  // the sentences of the read come from now on
}

// The read is over, with a fix or none: the next comes a refresh period later. (The tick the wait
// of old ran at its end is the loop's own now: nothing waited.)
void EndRead() {
  G.gps.Reading = false;
  G.ser.AuxLastTime = Now();
}

// One sentence for the own row; the row is stored when it changed.
void TakeSentence(const std::string& line) {
  G.dec.CurStation = 0;
  G.gps.NmeaFixChanged = false;
  const std::string call(G.dec.StationLine[0].Mid(1, 9));
  std::string work = G.dec.WorkLine.Str();
  HandleNmea(line, 0, call, work);
  G.dec.WorkLine = work;
  if (G.gps.NmeaFixChanged) CommitStationRow(0, G.dec.WorkLine);
}

}  // namespace

void OwnGpsStep(float readPeriod) {
  if (!G.set.GpsOn || G.set.AuxOff) return;
  auto& gps = G.gps;
  if (!AuxPortUp()) {  // no aux port, or its device is gone: nothing can arrive, so no read
    gps.Reading = false;
    gps.AuxText.clear();
    if (SecondsSince(G.ser.AuxLastTime) > readPeriod) G.ser.AuxLastTime = Now();
    return;
  }
  // The satellite page reads the GPS itself (it draws the satellites of the GSV sentences); a
  // read under way goes on after it.
  if (OnSatellitePage()) return;
  gps.AuxText += AuxReadAll();
  if (!gps.Reading && SecondsSince(G.ser.AuxLastTime) > readPeriod) BeginRead();
  while (gps.Reading) {
    const size_t cr = gps.AuxText.find('\r');
    if (cr == std::string::npos) break;
    std::string line = gps.AuxText.substr(0, cr);
    gps.AuxText.erase(0, cr + 1);
    if (!line.empty() && static_cast<unsigned char>(line[0]) < 32) line.erase(0, 1);
    if (!line.empty() && line[0] == '$') TakeSentence(line);
    if (gps.NmeaFixComplete) EndRead();
  }
  if (gps.Reading && SecondsSince(gps.ReadStart) > GpsReadSeconds) EndRead();
  if (!gps.Reading)
    KeepLineComing(gps.AuxText);
  else if (gps.AuxText.size() > size_t(GpsLineLimit))
    gps.AuxText.clear();  // no line ends in it: noise
}

float OwnGpsSecondsToNextStep(float readPeriod) {
  if (!G.set.GpsOn || G.set.AuxOff) return 86400;
  const auto& gps = G.gps;
  if (!gps.Reading) return G.ser.AuxLastTime + readPeriod - Now();
  if (gps.AuxText.find('\r') != std::string::npos) return 0;
  return gps.ReadStart + GpsReadSeconds - Now();
}

}  // namespace kelm
