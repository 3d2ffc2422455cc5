// State of the GPS side: what the NMEA handler found in the last sentences, the NMEA log, the clock
// lock request and the satellites seen in GSV sentences. Reached as G.gps; reset with the rest of
// the station.
#pragma once

#include <array>
#include <string>

namespace kelm {

constexpr int MaxSatellites = 32;  // satellites the satellite page keeps (GSV entries)

// One satellite of the GSV sentences.
struct Satellite {
  int prn = 0;        // satellite number, 0 = slot unused
  int elevation = 0;  // degrees above the horizon, 0..90
  int azimuth = 0;    // degrees from true north, 0..359
  int signal = -1;    // signal-to-noise ratio, dB; -1 not tracked
  float heardAt = 0;  // when the entry was last refreshed, seconds since midnight
};

struct GpsState {
  bool GotPosition = false;       // a GGA or GLL position was taken in this read
  bool GotCourse = false;         // a VTG or RMC course was taken in this read
  bool FixValid = false;          // an RMC sentence was seen
  bool NmeaError = false;         // the last sentence had an empty or missing field
  float LastFixTime = 0;          // when the own GPS last gave a position, seconds since midnight
  std::string LineKind;           // kind of the last sentence: its type and ":" ("GGA:", "LOR:" ...)
  float Heading = 0;              // last numeric heading (HDM), degrees
  bool NmeaLogOpen = false;       // the NMEA log is being written
  std::string NmeaLogName;        // its file name ("logs\NMEA...")
  bool ClockLockRequest = false;  // the next GPS time sets the station clock's minutes and seconds
  std::array<Satellite, MaxSatellites> Sats;  // satellites from the GSV sentences
  std::string SatBuffer;                      // aux bytes for the satellite page not yet ending in a line
  bool NmeaFixComplete = false;   // the GPS read got a complete fix
  bool Reading = false;           // a read of the own GPS is under way
  float ReadStart = 0;            // when it began, seconds since midnight
  std::string AuxText;            // text from the aux port not yet taken as sentences
  bool NmeaFixChanged = false;    // the last sentence changed the own position
};

}  // namespace kelm
