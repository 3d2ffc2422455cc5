// NMEA output, waypoints, the GPS menus, the NMEA log and the satellite page.
#include "gps/gps_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/state.h"
#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "files/backup_commands.h"
#include "files/file_state.h"
#include "files/persistence.h"
#include "gps/gps_menu.h"
#include "gps/gps_state.h"
#include "gps/nmea.h"
#include "gps/nmea_log.h"
#include "platform/channel.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/ports.h"
#include "text/text.h"
#include "station/scheduler_pass.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"

namespace kelm::testing {
namespace {

// Runs the GPS output and menu code against an in-memory channel standing in for the aux serial
// port, then checks the bytes written, the settings changed and the text on the screen. Tests set
// up the global state G and the station rows directly, and queue keys with station_.Key before the
// call that reads them, because a menu or page runs to its end inside that call. The fixture names
// a port and turns position output on, so a test that expects silence has to undo one of these
// itself.
class GpsOutputTest : public DecodeTest {
 protected:
  GpsOutputTest() {
    auto fake = std::make_unique<platform::FakeChannel>();
    // The raw pointer has to be taken before the move below, which leaves `fake` null.
    aux_ = fake.get();
    UseAuxChannel(std::move(fake));
    G.set.AuxPortName = "COM2:";
    G.set.OutGgaOn = true;
    station_.vb().tonesTakeTime = false;
  }
  // This body runs before the base fixture is torn down, so the fake channel is unhooked while the
  // rest of the station still exists.
  ~GpsOutputTest() override { UseAuxChannel(nullptr); }
  // Puts `row` in as station 1.
  static void Heard(int index, const std::string& row) {
    // The top index only grows, so rows may be put in out of order.
    G.dec.StationTop = std::max(G.dec.StationTop, index);
    G.dec.StationLine[size_t(index)] = row;
    // The row was written directly into the table, so the lookup index must be rebuilt to match
    // it.
    ReindexStations();
  }
  // Not owned: ownership went to UseAuxChannel, so the pointer must not be deleted here.
  platform::FakeChannel* aux_;
};

TEST_F(GpsOutputTest, SentencesCarryTheirChecksums) {
  EXPECT_EQ(NmeaSentence("GPGSA,A,3,02,07,15,19,,,,,,,,,2.9,1.9,1.9"),
            "$GPGSA,A,3,02,07,15,19,,,,,,,,,2.9,1.9,1.9*30\r\n");
  // The checksum is the XOR of the characters between "$" and "*", so an empty body gives 00.
  EXPECT_EQ(NmeaSentence(""), "$*00\r\n");
}

// The station clock runs on local time; the output time is UTC (local minus the time zone).
TEST_F(GpsOutputTest, OutputTimeIsUtc) {
  station_.vb().Advance(8 * 3600 + 5 * 60 + 5);  // 22:10:05
  // 22:10:05 minus -5 hours is 27:10:05, which must wrap past midnight to 03:10:05.
  G.set.TimeZone = -5;
  EXPECT_EQ(NmeaOutputTime(), "031005,");
  G.set.TimeZone = 2;
  EXPECT_EQ(NmeaOutputTime(), "201005,");
  // The zone is still 2 here, so an unchanged 22:10:05 shows that a Zulu clock ignores it.
  G.set.ClockIsZulu = true;
  EXPECT_EQ(NmeaOutputTime(), "221005,");
}

TEST_F(GpsOutputTest, OwnPositionSentences) {
  G.set.ClockIsZulu = true;
  G.dec.StationLine[0] = "N0MY      @211235z4807.03N/01131.00E>054/005/KELM/good GGA FIX/A=001789";
  OutputOwnPosition(0);
  // The time is the station clock's 14:05:00, not the 12:35 stamped in the row, while the altitude
  // is the row's /A= value, in feet.
  const std::string gga = NmeaSentence("GPGGA,140500,4807.03,N,01131.00,E,4,,,001789,F,,,,");
  const std::string fixed = NmeaSentence("GPGSA,A,3,02,07,15,19,,,,,,,,,2.9,1.9,1.9") +
                            NmeaSentence("GPGSV,1,1,04,02,38,303,44,07,20,245,42,15,53,115,42,19,48,179,43");
  EXPECT_EQ(aux_->Written(), gga + fixed + NmeaSentence("GPVTG,054,T,,M,005,N,,K"));

  // No altitude, no course: an empty altitude field and no VTG.
  aux_->ClearWrites();
  G.dec.StationLine[0] = "N0MY      @211235z4807.03N/01131.00E>GGA/NUL";
  OutputOwnPosition(0);
  EXPECT_EQ(aux_->Written(), NmeaSentence("GPGGA,140500,4807.03,N,01131.00,E,4,,,,F,,,,") + fixed);

  // Nothing without a position, with output off, or to a gpsd source.
  aux_->ClearWrites();
  // All-zero coordinates mean that no position is known, not a place on the equator.
  G.dec.StationLine[0] = "N0MY      @211235z0000.00N/00000.00W>";
  OutputOwnPosition(0);
  G.dec.StationLine[0] = "N0MY      @211235z4807.03N/01131.00E>";
  G.set.OutGgaOn = false;
  OutputOwnPosition(0);
  // Output is switched back on so that only the gpsd port name can hold back the next call.
  G.set.OutGgaOn = true;
  G.set.AuxPortName = "gpsd:localhost:2947";
  OutputOwnPosition(0);
  EXPECT_EQ(aux_->Written(), "");
}

TEST_F(GpsOutputTest, EachOwnPositionReportAlsoGoesToTheNavigationDisplay) {
  G.set.TncPortOn = false;
  G.dec.StationLine[0] = "N0MY      @211235z4807.03N/01131.00E>054/005/KELM";
  // A due time one second in the past makes a single scheduler pass send the report.
  G.tx.NextPositionDue = station_.Clock() - 1;
  SchedulerPass();
  EXPECT_EQ(aux_->Written().rfind("$GPGGA,", 0), 0u) << aux_->Written();
  EXPECT_NE(aux_->Written().find("$GPVTG,054,T,,M,005,N,,K*"), std::string::npos);
}

TEST_F(GpsOutputTest, WaypointsOfHeardStations) {
  G.set.GpsOn = true;
  Heard(1, "N0CALL-10 /211235z4807.03N/01131.00E>");
  Heard(2, "W1AB      @211235z4916.45N/12311.12W-");
  Heard(3, "KILLED    -211235z4916.45N/12311.12W-");  // killed object
  Heard(4, "NOPOS     @211235z0000.00N/00000.00W/");  // no position yet
  Heard(5, "OBJ,*$X   ;211235z3916.45N/07711.12W-");  // a name that would break the sentence
  station_.Key("x");
  UploadWaypoints();
  // Names are cut to their last six characters and then cleaned: "N0CALL-10" gives "ALL-10", and
  // "OBJ,*$X" gives "BJ,*$X", whose comma, star and dollar each become "-".
  EXPECT_EQ(aux_->Written(),
            "$GPWPL,4807.03,N,01131.00,E,ALL-10\r\n"
            "$GPWPL,4916.45,N,12311.12,W,W1AB\r\n"
            "$GPWPL,3916.45,N,07711.12,W,BJ---X\r\n");
  EXPECT_EQ(text::RTrim(station_.Row(25)), "");
  // A GPS that shares the TNC port gets no waypoints.
  aux_->ClearWrites();
  G.set.GpsPortMode = -1;
  station_.Key("x");
  UploadWaypoints();
  EXPECT_EQ(aux_->Written(), "");
}

TEST_F(GpsOutputTest, ModesMenuSetsTheSentencesAndSharingModes) {
  struct Case {
    const char* key;
    int sentences, portMode, hsp;
  };
  // B, G and R leave the port unshared; H, E and S share it and differ only in HspMode.
  for (const Case& c : {Case{"B", 0, 0, 0}, Case{"G", 7, 0, 0}, Case{"R", -7, 0, 0}, Case{"H", 0, -1, -1},
                        Case{"E", 0, -1, -2}, Case{"S", 0, -1, 0}}) {
    SCOPED_TRACE(c.key);
    G.set.NmeaSentences = 0;
    G.set.GpsPortMode = G.set.HspMode = 0;
    // AuxOff and 540 seconds are starting values that sharing must change, to false and 180, and
    // that the other choices must leave alone.
    G.set.AuxOff = true;
    G.set.AuxTransmitSecs = 540;
    station_.Key("M");
    station_.Key(c.key);
    std::string key;
    GpsMenu(key);
    EXPECT_EQ(G.set.NmeaSentences, c.sentences);
    EXPECT_EQ(G.set.GpsPortMode, c.portMode);
    EXPECT_EQ(G.set.HspMode, c.hsp);
    const bool sharing = c.portMode != 0;
    EXPECT_EQ(G.set.AuxTransmitSecs, sharing ? 180 : 540);
    EXPECT_EQ(G.set.AuxOff, !sharing);
  }
  std::string key;
  station_.Key("M");
  station_.Key("M");
  GpsMenu(key);
  EXPECT_EQ(G.set.GpsPortMode, 99);
  // O and D are read by the first menu level, so no M goes before them.
  station_.Key("O");
  GpsMenu(key);
  EXPECT_TRUE(G.set.AuxOff);
  station_.Key("D");
  GpsMenu(key);
  EXPECT_TRUE(G.set.DgpsOn);
}

TEST_F(GpsOutputTest, TimesyncWaitsForTheNextGpsTime) {
  std::string key;
  station_.Key("T");
  GpsMenu(key);
  // The menu only raises a request; the clock is set later, when a GPS sentence with a valid time
  // arrives.
  EXPECT_TRUE(G.gps.ClockLockRequest);
  RefreshTopLine();
  EXPECT_EQ(station_.Read(1, 12, 28), "WAITING FOR NEXT GPS TIME...");
}

TEST_F(GpsOutputTest, NmeaLogWritesEachPositionSentenceWithTheCall) {
  std::string key;
  station_.Key("M");
  station_.Key("N");
  GpsMenu(key);
  ASSERT_TRUE(G.gps.NmeaLogOpen);
  EXPECT_EQ(G.gps.NmeaLogName, "logs\\NMEA-21-.01");
  EXPECT_EQ(station_.Read(1, 12, 35), "OPENING NMEA FILE: logs\\NMEA-21-.01");
  RefreshTopLine();
  EXPECT_EQ(station_.Read(2, 54, 25), " Mode is set to  NMEA LOG");
  Hear("W1ABC>GPSXYZ:$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
  Hear("W1ABC>GPSXYZ:$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K");  // not a logged sentence
  // Control bytes heard in a field the row does not use (ESC, a C1 CSI, DEL) are logged as stand-ins.
  Hear(
      "K2XYZ>GPSXYZ:$GPGGA,123519,4807.038,N,01131.000,E,1,0\x1b[2J\x9b"
      "1m\x7f"
      "8,0.9,545.4,M,,,,");
  // The same two keys that opened the log close it, so the file is complete before it is read
  // back.
  station_.Key("M");
  station_.Key("N");
  GpsMenu(key);
  EXPECT_FALSE(G.gps.NmeaLogOpen);
  EXPECT_EQ(station_.Read(1, 12, 29), "CLOSING FILE logs\\NMEA-21-.01");
  std::string content;
  ASSERT_EQ(platform::ReadFile("logs\\NMEA-21-.01", content), 0);
  const std::string first = "W1ABC    $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
  EXPECT_EQ(content.substr(0, first.size()), first);
  // The min keeps substr from throwing when the log is shorter than the first line, so the test
  // fails on a comparison instead.
  const std::string second = content.substr(std::min(first.size(), content.size()));
  EXPECT_EQ(second.substr(0, 42), "K2XYZ    $GPGGA,123519,4807.038,N,01131.00");
  EXPECT_EQ(second.substr(second.size() - 2), "\r\n");
  // Writing the bound as i + 2 leaves out the closing CR LF without the unsigned wrap that size()
  // - 2 would give on a very short string.
  for (size_t i = 0; i + 2 < second.size(); ++i) {
    // Where char is signed, bytes from 128 up would be negative and all count as below 32 without
    // this cast.
    const auto c = static_cast<unsigned char>(second[i]);
    EXPECT_FALSE(c < 32 || (c >= 127 && c < 160)) << "byte " << int(c) << " at " << i;
  }
}

// A backup save ends the NMEA log (also a save the operator declined); a replay waits for it.
TEST_F(GpsOutputTest, TheNmeaLogClosesWithTheSessionAndBlocksAReplay) {
  for (const char* name : {"BACKUP.BK", "BAKS\\NONE.BK"}) {
    SCOPED_TRACE(name);
    // Each round opens the log again, since the save at the end of the round before closed it.
    ToggleNmeaLog();
    ASSERT_TRUE(G.gps.NmeaLogOpen);
    G.files.ReplayFileName = "HSTS\\ANY.HST";
    ReplayFile();
    EXPECT_NE(station_.Row(23).find("Close NMEA LOG first."), std::string::npos) << station_.Dump();
    SaveBackup(name);
    EXPECT_FALSE(G.gps.NmeaLogOpen);
  }
}

TEST_F(GpsOutputTest, SatellitePageShowsEachSatelliteUntilAKey) {
  G.set.GpsOn = true;
  const double t = station_.Epoch();
  // The sentence breaks off before its checksum digits, which arrive half a second later, so the
  // reader has to join the pieces.
  aux_->Script(t + 1, "$GPGSV,2,1,05,02,38,303,44,07,20,245,42,15,53,115,,19,48,179,43*");
  aux_->Script(t + 1.5, "7D\r\n$GPGSV,2,2,05,24,05,010,12*4D\r\n$GPGSV,garbage,\x01\xff\r\n");
  // This key comes three seconds on, after both scripted pieces, so the page has drawn the
  // satellites before it closes.
  station_.Key("x", 3);
  std::string key;
  station_.Key("P");
  GpsMenu(key);
  EXPECT_EQ(key, "DoPos");
  const std::string dump = station_.Dump();
  EXPECT_NE(dump.find("AZ-EL DISPLAY"), std::string::npos);
  EXPECT_NE(dump.find("SIGNAL"), std::string::npos);
  // The columns are satellite, azimuth, elevation and signal, while the sentence gives elevation
  // first: 02,38,303,44 is shown as 2, 303, 38, 44.
  EXPECT_NE(dump.find("  2  303  38  44 ########"), std::string::npos);
  EXPECT_NE(dump.find("  7  245  20  42 ########"), std::string::npos);
  EXPECT_NE(dump.find(" 15  115  53  --"), std::string::npos);  // not tracked
  EXPECT_NE(dump.find(" 24   10   5  12 ##"), std::string::npos);
  // The GPS is on the aux port: the station goes on receiving under the page, which says only how
  // to leave it.
  EXPECT_EQ(station_.Row(25).find("suspended"), std::string::npos);
  EXPECT_NE(station_.Row(25).find("Any KEY to exit."), std::string::npos);
  EXPECT_EQ(G.scr.DisplayMode, "OTHR");
  EXPECT_GE(station_.Epoch(), t + 3);
}

}  // namespace
}  // namespace kelm::testing
