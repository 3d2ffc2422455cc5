// The operator's settings: every value the configuration file stores, with its built-in default.
// On/off settings are bool (shown and saved as -1/0); settings with more states keep a number.
// Owned by the station core; every subsystem reads and writes them directly. Each field has one row
// in the table of settings (core/setting_table.cpp): its name, its place in the configuration file
// and its range.
#pragma once

#include <array>
#include <string>

namespace kelm {

// Table capacities; tables are sized from these and loops compare against them.
constexpr int MaxStations = 303;     // station table entries in use (0 is the own station)
constexpr int MaxStatusLines = 179;  // status lines (entry 0 the own status)
constexpr int MaxMaps = 170;         // map list entries
constexpr int MaxMessages = 40;      // message lines
constexpr int DigiPathSlotCount = 12;  // named digipeater path slots 1..12
constexpr int AltPathCount = 4;        // alternate paths 0..3
constexpr int CharTableLines = 37;     // lines of SYSTEM\CHARS.SYS

// The digipeater path a new station starts with: one hop that fill-in and wide-area digipeaters
// both repeat, then one wide-area hop (the numbered WIDEn-N paths digipeaters take today; the plain
// WIDE, RELAY and WIDE,WIDE of older configurations are not repeated by most of them now). A
// configuration file keeps the path it holds.
constexpr const char* DefaultDigiPath = " VIA WIDE1-1,WIDE2-1";

struct AltPath {
  std::string name;  // two-letter path name, "" unused
  float percent = 0;  // share of transmissions, percent
};

struct Settings {
  // ---- Station and ports
  std::string MyCall = "NOCALL";     // own call sign, upper case
  std::string TncPortName = "NONE";  // "COM1:".."COM4:", a device path, a network address, or "NONE"
  std::string TncDeviceKind = "TNC";  // kind of device on the TNC port; only "TNC" is read as packets
  bool TncPortOn = false;            // a TNC port is configured
  std::string TncBaud = "9600";      // TNC port speed as text
  int TncType = 0;                   // -1 AEA, 3 Kantronics, 4 TH-D7, 8 PacComm, 9 Dual-Pico, 0 other
  int DualBandTnc = 0;               // 0 none, 1 dual-band KAM, 2 AEA PK-900 or 2232
  bool HfMode = false;               // on HF (else VHF)
  std::string HfAlias = "ECHO";      // own digipeater alias on HF
  std::string VhfAlias = "RELAY";    // own digipeater alias on VHF
  bool TwoPortMode = false;          // also transmit on the second radio port of a dual-band TNC
  std::string AuxPortName = "NONE";  // second port, as TncPortName
  std::string AuxBaud = "4800";      // aux port speed as text
  float TimeZone = -5;               // hours added to UTC for local time (-12 < value < 12)
  bool ClockIsZulu = false;          // the computer clock runs on UTC
  std::array<std::string, 4> ComDevices = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};  // COM1:-COM4:
  // KISS TNC timing sent when a kiss: or kiss-tcp: port opens; -1 leaves the TNC's own value.
  int KissTxDelay = -1;   // keying delay, 10 ms units (0..255)
  int KissPersist = -1;   // p-persistence (0..255)
  int KissSlotTime = -1;  // slot interval, 10 ms units (0..255)
  // The network feed beside the radio (a line server of this protocol's internet network).
  std::string FeedServer;    // "HOST:PORT" of the feed server, "" no feed
  std::string FeedPasscode;  // the operator's passcode for MyCall, "" or "-1" receive-only; never shown in full
  std::string FeedFilter;    // filter text sent with the login, "" none
  bool FeedSendOn = false;   // own packets also go to the feed (only with a verified login)
  // The gateway between the radio and the feed (both ways off by default).
  bool GateToFeedOn = false;          // packets heard on the radio go up to the feed (verified login)
  bool GateToRadioOn = false;         // messages from the feed to stations heard directly go out on the radio
  float GateHeardMinutes = 30;        // a station heard directly this recently counts as in radio range, minutes
  std::string GateRadioPath = "WIDE1-1";  // digipeaters of packets gated to the radio ("" none)
  int GateRadioPerMinute = 6;         // most packets gated to the radio in any minute
  int GateRadioPerFiveMinutes = 20;   // and in any five minutes

  // ---- Aux devices
  bool GpsOn = false;            // GPS or LORAN on the aux port
  int GpsPortMode = 0;           // -1 GPS shares the TNC port, 99 "My$" mode, 0 normal
  int HspMode = 0;               // -1 HSP (DTR switch), -2 ESP (Ctrl-E switch), 0 off
  int NmeaSentences = 0;         // 0 GGA and RMC, 7 GGA only, -7 RMC only
  bool AuxOff = false;           // aux-port input switched off
  bool DgpsOn = false;           // DGPS mode
  bool OutGgaOn = false;         // the aux port carries position output instead of input
  bool OutNewGga = false;        // also output sentences for newly heard stations
  bool StreetOutputOn = true;    // street-atlas position output files
  int WxStationKind = 0;         // -1 Ultimeter, -4 Davis, -5 Davis with barometer, 0 none
  int RainGaugeUnits = 0;        // 100, 10, 127 (0.2 mm) or 0
  bool WxLogOn = false;          // weather log
  int DfUnitKind = 0;            // -1 generic, 99 Doppler, 98 DFjr, 0 none
  int DfspMode = 0;              // 55 DFSP (DSR line), 66 dfJr, 0 off
  float MagVar = 0;              // magnetic variation, whole degrees, west negative
  float AuxRefreshSecs = 30;     // aux-device screen refresh period, seconds
  float AuxTransmitSecs = 540;   // transmit period for aux-device packets, seconds
  float GroundLevelFt = 0;       // average ground level above sea level, feet

  // ---- Map and display
  float CenterLat = 0, CenterLon = 0;  // map view centre, degrees (north and west positive)
  float ViewRange = 8192;              // map view range
  std::string MapListExt = "KEL";      // map list file extension
  float MapOffsetX = 0, MapOffsetY = 0;  // map overlay offsets, yards (|value| <= 2000)
  int MapForeColor = 15, MapBackColor = 0;  // map colour numbers (saved, not drawn)
  std::array<float, 10> MapPresetLat{};     // saved map views 0..9: latitude (3, 5, 7, 9 kept in the file)
  std::array<float, 10> MapPresetLon{};     // their longitude
  std::array<float, 10> MapPresetRange{};   // their range
  int CapGridMode = 0;                 // 0 automatic, 1 enabled, 2 disabled
  int LabelColor = 1;                  // label colour, 0 = no labels
  bool HeadingsOn = true, RoadsOn = true, WaterOn = true, BordersOn = true, OtherFeaturesOn = true;  // map features
  int LabelFormat = 9;                 // how station labels are written on the map
  int ScreenLines = 25;                // rows of the larger layout: 25 or 43
  bool RedrawOn = false;               // periodic map redraw
  float RedrawSecs = 0;                // its period, seconds
  bool ScreenSaverOn = false;          // clear the screen after 300 s without a key
  bool BeepsOff = false;               // every audible alert silent
  bool LockOn = false;                 // keyboard lock
  bool GameOn = false;                 // game mode
  bool FreqOn = false;                 // frequency display
  bool JustWxAlways = false;           // weather display option
  bool NoCountys = true;               // weather display option
  bool MetricOn = false;               // metric units
  bool ColourOn = true;                // colours drawn where the terminal has them (NO_COLOR also turns them off)

  // ---- Transmission, paths and filters
  bool TransmitOn = true;               // own transmissions enabled
  float MaxBeaconSecs = 1800;           // maximum seconds between packets
  // Beaconing by speed and turns, for a station with a GPS (instead of the decaying period of the
  // own position): below the low speed the slow period, above the high speed the fast one, in
  // between a period inversely proportional to the speed; a turn sharper than TurnMinDegrees +
  // TurnSlope / mph sends at once, but never sooner than TurnMinSecs after the last position.
  bool SpeedBeaconOn = false;
  float SpeedBeaconLowMph = 5;
  float SpeedBeaconSlowSecs = 1800;
  float SpeedBeaconHighMph = 60;
  float SpeedBeaconFastSecs = 180;
  float TurnMinDegrees = 28;
  float TurnSlope = 255;  // degrees times mph
  float TurnMinSecs = 15;
  std::string UnprotoPath = DefaultDigiPath;  // current digipeater path, as sent after the destination
  std::string SavedUnprotoPath = DefaultDigiPath;  // its saved copy
  std::array<std::string, DigiPathSlotCount + 1> DigiPathSlots;  // named paths 1..12 ("*" empty)
  std::array<AltPath, AltPathCount> AltPaths;  // alternate paths with percentages
  float PathLengthLimit = 27;           // longest digipeater path accepted, 4 to 62
  float FadeMinutes = 120;              // station fade time, minutes
  bool PosFilterOn = false, HfGateFilterOn = false, JunkFilterOn = false, OtherFilterOn = true;  // receive filters
  bool UplinksOn = true;                // own objects are transmitted
  bool DeadReckoningOn = true;          // dead reckoning of moving stations
  bool LogOn = false;                   // logs on
  bool DailySaveOn = false;             // daily backup file
  bool SpecialMode = false;             // destination "SPCL"
  std::string AltNetTo;                 // alternate destination address
  int LanMode = 0;                      // 1 master, -1 ZipLan
  bool CompressedOn = false, GridFormatOn = false, SpaceOn = false, AutoSpaceOn = false, MscatterOn = false;  // formats
  float MscatterDutyPct = 0;            // meteor-scatter duty cycle, percent
  int MscatterSector = 1;               // meteor-scatter sector 1-4
  float CwSpeedWpm = 20;                // Morse speed, words per minute
  bool CwReadOn = false;                // new traffic read aloud in Morse (not saved)
  int PrinterLogMask = 0;               // bits: 1 bulletins 2 messages 4 objects 8 status 16 traffic 32 wx 64 pos
  std::string NetworkMode;              // "M" master, "S" slave, "" off
  std::string NetworkPath;              // shared directory of the network backup
  float NetworkPeriod = 0;              // network backup period, seconds
  std::string MsgGroups = "ALL, CQ, QST, DOS";  // message groups accepted
  bool ReplyAckOn = false;              // own messages end "{MM}AA", acknowledging the addressee's last message
  std::string BlnGroups;                // bulletin groups accepted
  std::string OwnerText = "xx\\Name:  Your name\\Addr:  Your addr\\City:  Your city state zip\\Phone: Your phone\\";
  std::string QueryText = "?KELM?";     // the general query
  float HighTempLimit = 999, LowTempLimit = -99, RainLimitTenths = 99, WindLimit = 99;  // WX alarm limits
  float WxAlarmRangeMiles = 1024;       // WX alarm range, miles
  bool StreetArrowsOn = true, StreetColorOn = true, StreetSpeedOn = true, StreetTextOn = true;  // street output
  bool StreetMobilesOn = false;         // street output of mobiles only
  int NetworkedStations = 1;            // street output option
  std::string RemoteSwitchKey;          // check text a remote transmitter-switch request must carry; "" never obeyed
  std::string PrinterTarget;            // printer file, or "|command"; "" no printer

  // ---- Kept in the configuration file without a meaning of their own
  float ConfigReserved18 = 0;  // second number of file line 18, written back as read
  float ConfigReserved22 = 0;  // first number of file line 22, written back as read
};

}  // namespace kelm
