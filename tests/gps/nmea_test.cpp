// The NMEA handler: the rows built from each sentence type for the own GPS and for heard raw
// packets, the field reader, every fix tag, altitudes, errors in each field, the clock lock.
#include "gps/nmea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "gps/gps_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm::testing {
namespace {

class NmeaTest : public DecodeTest {
 protected:
  // Hands `sentence` to the handler as the own GPS's and returns the work row.
  std::string Own(const std::string& sentence) {
    G.gps.NmeaFixChanged = false;
    G.dec.CurStation = 0;
    std::string work = G.dec.StationLine[0].Str();
    HandleNmea(sentence, 0, "N0MY", work);
    return work;
  }
  // The same, then the row committed as the NMEA wait does.
  std::string OwnCommitted(const std::string& sentence) {
    const std::string work = Own(sentence);
    if (G.gps.NmeaFixChanged) {
      G.dec.WorkLine = work;
      G.dec.CurStation = 0;
      CommitStationRow(0, G.dec.WorkLine);
    }
    return G.dec.StationLine[0].Str();
  }
};

constexpr const char* Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

TEST_F(NmeaTest, GgaBuildsTheWholeRow) {
  const std::string row = Own(Gga);
  EXPECT_EQ(Cols(row, 1, 9), "N0MY     ");
  EXPECT_EQ(Cols(row, 11, 8), "@211235z");
  EXPECT_EQ(Cols(row, 19, 18), "4807.03N/01131.00E");  // cut, not rounded
  EXPECT_EQ(Cols(row, 37, 1), "/");                    // the symbol of the own row
  EXPECT_EQ(Cols(row, 38, 7), "GGA/NUL");
  EXPECT_EQ(Cols(row, 45, 5), "/KELM");
  EXPECT_EQ(Cols(row, 50, 13), "/good GGA FIX");
  EXPECT_EQ(Cols(row, 63, 9), "/A=001789");  // 545.4 m = 1789.1 ft
  EXPECT_TRUE(G.gps.GotPosition);
  EXPECT_TRUE(G.gps.NmeaFixChanged);
  EXPECT_EQ(Cols(platform::Screen().Row(1), 61, 20), text::Pad("Got good GGA fix...", 20));
}

TEST_F(NmeaTest, EachSentenceTypeAndFixTag) {
  struct Case {
    const char* sentence;
    const char* time;      // columns 11-18 ("" not checked)
    const char* course;    // columns 38-44
    const char* fix;       // columns 50-62 ("" none)
    const char* altitude;  // columns 63-71
  };
  const std::vector<Case> cases = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,", "@211235z", "GGA/NUL",
       "/Last gps fix", "/A=001789"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,1789,F,46.9,M,,", "@211235z", "GGA/NUL",
       "/Last gps fix", "/A=001789"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,-10.0,M,,,,", "@211235z", "GGA/NUL", "/good GGA FIX",
       "/A=-00032"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,,M,,,,", "@211235z", "GGA/NUL", "/good GGA FIX", ""},
      {"$GPGGA,123519,4807.038,N,01131.000,E", "@211235z", "GGA/NUL", "/PACCOMM  3.1", ""},
      {"$GPGLL,4916.45,N,12311.12,W,225444,A", "@211405z", "GLL/NUL", "/Last GLL fix", ""},
      {"$LCGLL,4916.45,N,12311.12,W,225444,A", "@211405z", "GLL/NUL", "/Last LOR fix", ""},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", "@211235z", "084/022",
       "/good RMC Fix", ""},
      {"$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", "@211235z", "084/022",
       "/old RMC fix", ""},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,0.0,,230394,,", "@211235z", "NUL/NUL", "/good RMC Fix", ""},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,5.5,7.25,230394,,", "@211235z", "007/005", "/good RMC Fix",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    G.gps.GotPosition = false;
    const std::string row = Own(c.sentence);
    EXPECT_EQ(Cols(row, 11, 8), c.time);
    EXPECT_EQ(Cols(row, 38, 7), c.course);
    EXPECT_EQ(text::RTrim(Cols(row, 50, 13)), c.fix);
    EXPECT_EQ(text::RTrim(Cols(row, 63, 9)), c.altitude);
    EXPECT_TRUE(G.gps.NmeaFixChanged);
  }
  EXPECT_EQ(G.gps.LineKind, "RMC:");
  Own("$LCGLL,4916.45,N,12311.12,W,225444,A");
  EXPECT_EQ(G.gps.LineKind, "LOR:");
}

TEST_F(NmeaTest, CourseHeadingAndAltitudeSentencesEditOnlyTheirColumns) {
  const std::string before = OwnCommitted(Gga);
  struct Case {
    const char* sentence;
    int col, len;
    const char* expect;
  };
  const std::vector<Case> cases = {
      {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", 38, 7, "054/005"},
      {"$GPVTG,054.7,T,034.4,M,,N,010.2,K", 38, 7, "VTG/ERR"},  // no speed
      {"$GPVTG,,T,034.4,M,005.5,N,010.2,K", 38, 7, "VTG/ERR"},  // no course
      {"$GPVTG,54.7,T,,M,5.5,N,,K", 38, 7, "054/005"},          // short fields, empty unused ones
      {"$HCHDM,238.5,M", 38, 3, "238"},
      {"$PGRMZ,246,f,3", 63, 9, "/A=000246"},
      {"$PGRMZ,100,M,3", 63, 9, "/A=000328"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    const std::string row = Own(c.sentence);
    EXPECT_EQ(Cols(row, c.col, c.len), c.expect);
    EXPECT_EQ(Cols(row, 19, 18), Cols(before, 19, 18));  // the position stays
    EXPECT_EQ(Cols(row, 50, 13), Cols(before, 50, 13));
  }
  EXPECT_FLOAT_EQ(G.gps.Heading, 238);
}

TEST_F(NmeaTest, AnErrorInEachFieldNeverMovesTheStation) {
  // Broken variants of one GGA: the position must not be taken from any of them.
  const std::vector<std::string> broken = {
      "$GPGGA,123519,,N,01131.000,E,1,08,0.9,545.4,M,,,,",                  // latitude empty
      "$GPGGA,123519,48x7.038,N,01131.000,E,1,08,0.9,545.4,M,,,,",          // latitude not a number
      "$GPGGA,123519,4807.0,N,01131.000,E,1,08,0.9,545.4,M,,,,",            // latitude cut short
      "$GPGGA,123519,9107.038,N,01131.000,E,1,08,0.9,545.4,M,,,,",          // latitude out of range
      "$GPGGA,123519,4867.038,N,01131.000,E,1,08,0.9,545.4,M,,,,",          // minutes past 59
      "$GPGGA,123519,4807.038,,01131.000,E,1,08,0.9,545.4,M,,,,",           // N/S empty
      "$GPGGA,123519,4807.038,Q,01131.000,E,1,08,0.9,545.4,M,,,,",          // N/S not a hemisphere
      "$GPGGA,123519,4807.038,N,1131.000,E,1,08,0.9,545.4,M,,,,",           // longitude one digit short
      "$GPGGA,123519,4807.038,N,18131.000,E,1,08,0.9,545.4,M,,,,",          // longitude out of range
      "$GPGGA,123519,4807.038,N,01131.000,,1,08,0.9,545.4,M,,,,",           // E/W empty
      "$GPGGA,123519,4807.038,N,01131.000,X,1,08,0.9,545.4,M,,,,",          // E/W not a hemisphere
      "$GPGGA,123519,4807.038,N",                                           // ends inside the position
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48",  // wrong checksum
  };
  const std::string before = G.dec.StationLine[0].Str();
  for (const std::string& s : broken) {
    SCOPED_TRACE(s);
    G.gps.GotPosition = false;
    const std::string row = OwnCommitted(s);
    EXPECT_EQ(Cols(row, 19, 18), Cols(before, 19, 18));
    EXPECT_FALSE(G.gps.NmeaFixChanged);
  }
  G.gps.GotPosition = false;
  const std::string bad = Own("$GPGGA,123519,48x7.038,N,01131.000,E,1,08,0.9,545.4,M,,,,");
  EXPECT_EQ(Cols(bad, 50, 13), Cols(before, 50, 13));  // nothing assembled
  EXPECT_EQ(platform::Screen().Read(1, 12, 33), "BAD NMEA L/L: 48x7.03N/01131.00E ");

  // A bad time field alone: the position is taken, the time shows the placeholder.
  G.gps.GotPosition = false;
  const std::string row = Own("$GPGGA,12a519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,");
  EXPECT_EQ(Cols(row, 11, 8), "*******/");
  EXPECT_EQ(Cols(row, 19, 18), "4807.03N/01131.00E");
}

TEST_F(NmeaTest, GgaAndGllOncePerReadAndNotWhenRmcOnly) {
  OwnCommitted(Gga);
  // A second position sentence in the same read is not taken.
  Own("$GPGLL,4916.45,N,12311.12,W,225444,A");
  EXPECT_FALSE(G.gps.NmeaFixChanged);
  // RMC only: the own GGA is skipped, RMC still taken.
  G.gps.GotPosition = false;
  G.set.NmeaSentences = -7;
  Own(Gga);
  EXPECT_FALSE(G.gps.NmeaFixChanged);
  EXPECT_EQ(Cols(Own("$GPRMC,123519,A,4916.450,N,12311.120,W,010.0,090.0,230394,,"), 19, 18),
            "4916.45N/12311.12W");
}

TEST_F(NmeaTest, FixCompleteNeedsPositionAndCourseAndShowsSpeed) {
  G.set.GpsOn = true;
  G.gps.NmeaFixComplete = false;
  G.scr.DisplayMode = " MP";  // the course and speed stand in the map's corner
  Own("$GPVTG,054.7,T,034.4,M,040.0,N,074.1,K");
  EXPECT_FALSE(G.gps.NmeaFixComplete);  // a course without a position
  OwnCommitted(Gga);
  EXPECT_TRUE(G.gps.NmeaFixComplete);
  EXPECT_EQ(Cols(platform::Screen().Row(1), 61, 20), text::Pad("Got complete GGA fix", 20));
  Own("$GPRMC,123519,A,4807.038,N,01131.000,E,040.0,054.0,230394,,");
  EXPECT_EQ(platform::Screen().Read(4, 2, 12), "054 @ 46MPH ");  // 40 kn x 1.151
  G.set.MetricOn = true;
  Own("$GPRMC,123519,A,4807.038,N,01131.000,E,040.0,054.0,230394,,");
  EXPECT_EQ(platform::Screen().Read(4, 2, 12), "054 @ 74KPH ");
}

// The sentences of one fix come one by one; the row built from the last one keeps what the
// others of the fix delivered: each sentence changes only the columns it carries.
TEST_F(NmeaTest, EachSentenceOfAFixChangesOnlyItsColumns) {
  constexpr const char* Rmc = "$GPRMC,123520,A,4807.040,N,01131.000,E,022.4,084.4,210127,,";
  constexpr const char* Vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K";
  constexpr const char* Gll = "$GPGLL,4807.050,N,01131.000,E,123521,A";
  struct Case {
    const char* name;
    std::vector<std::vector<const char*>> reads;  // the sentences of each read period
    const char* course;                           // columns 38-44 afterwards
    const char* fix;                              // columns 50-62
    const char* altitude;                         // columns 63-71
  } cases[] = {
      {"GGA then RMC", {{Gga, Rmc}}, "084/022", "/good RMC Fix", "/A=001789"},
      {"RMC alone after a GGA of an earlier read", {{Gga}, {Rmc}}, "084/022", "/good RMC Fix", "/A=001789"},
      {"VTG then GGA", {{Vtg, Gga}}, "054/005", "/good GGA FIX", "/A=001789"},
      {"RMC then GLL", {{Rmc, Gll}}, "084/022", "/Last GLL fix", "/A=001789"},
      {"a GGA in a read without a course", {{Rmc}, {Gga}}, "GGA/NUL", "/good GGA FIX", "/A=001789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fix of the day before: an NMEA row with an altitude of its own, or (for "RMC then GLL")
    // the first GGA of the station.
    G.dec.StationLine[0] = "N0MY      @211400z0000.00N/00000.00W/";
    G.gps.GotPosition = G.gps.GotCourse = false;
    OwnCommitted(Gga);
    std::string row;
    for (const auto& read : c.reads) {
      G.gps.GotPosition = G.gps.GotCourse = false;  // a new read period
      for (const char* sentence : read) row = OwnCommitted(sentence);
    }
    EXPECT_EQ(Cols(row, 38, 7), c.course);
    EXPECT_EQ(text::RTrim(Cols(row, 50, 13)), c.fix);
    EXPECT_EQ(Cols(row, 63, 9), c.altitude);
  }

  // A row of another kind of report keeps nothing of its comment.
  G.gps.GotPosition = G.gps.GotCourse = false;
  G.dec.StationLine[0] = "N0MY      @211400z4807.00N/01131.00E/090/010 comment of the own station /A=999999";
  const std::string row = OwnCommitted(Rmc);
  EXPECT_EQ(text::RTrim(Cols(row, 63, 18)), "");
}

TEST_F(NmeaTest, AssembledRowReplacesTheOldTail) {
  G.dec.StationLine[0] = "N0MY      @211400z0000.00N/00000.00W/old comment that runs past column 71 ....xx";
  const std::string row = OwnCommitted(Gga);
  EXPECT_EQ(text::RTrim(Cols(row, 72, 9)), "");
  EXPECT_EQ(Cols(row, 10, 1), " ");  // the mark column keeps the stored mark
  EXPECT_FALSE(G.dec.OwnPositionUnset);
}

TEST_F(NmeaTest, FieldReader) {
  struct Case {
    const char* line;
    int from;
    int to;
    bool error;
  };
  const std::vector<Case> cases = {
      {"$GPGGA,12,34", 1, 8, false}, {"$GPGGA,12,34", 8, 11, false},
      {"$GPGGA,,34", 1, 8, true},    // the field that follows is empty
      {"$GPGGA,12*3", 8, 12, true},  // no further comma
      {"$GPGGA,12,", 8, 11, true},   // the line ends after the comma
      {"$GPGGA,12", 40, 10, true},   // the position was not in the line
      {"$GPGGA,12", -3, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int pos = c.from;
    bool error = false;
    NextNmeaField(c.line, pos, error);
    EXPECT_EQ(pos, c.to);
    EXPECT_EQ(error, c.error);
  }
  G.dec.rx.PacketTag = "";
  int pos = 8;
  bool error = false;
  NextNmeaField("$GPGGA,12", pos, error);
  EXPECT_EQ(G.dec.rx.PacketTag, "NoComma?");
  EXPECT_EQ(NmeaFieldAt("$GPGGA,12,34", 8), "12");
  EXPECT_EQ(NmeaFieldAt("$GPGGA,12*7F", 8), "12");
}

// The parser alone: each sentence kind's record, read from its fields with no row and no station
// touched (the table character and the local day come from the caller).
TEST(ParseNmea, EachKindsRecord) {
  struct Case {
    const char* sentence;
    NmeaKind kind;
    const char* time;
    const char* position;
    const char* course;
    const char* fix;
    const char* altitude;
    bool error;
  };
  const Case cases[] = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", NmeaKind::Gga, "@211235z",
       "4807.03N/01131.00E", "GGA/NUL", "/good GGA FIX", "/A=001789", false},
      {"$GPGGA,241519,4807.038,N,01131.000,E,0,08,0.9,545,F", NmeaKind::Gga, "*******/", "4807.03N/01131.00E",
       "GGA/NUL", "/Last gps fix", "/A=000545", false},  // hour 24 is no time of day
      {"$GPGGA,123519,4807.038,N,01131.000,E", NmeaKind::Gga, "@211235z", "4807.03N/01131.00E", "GGA/NUL",
       "/PACCOMM  3.1", "", false},
      {"$GPGGA,123519,9107.038,N,01131.000,E,1", NmeaKind::Gga, "@211235z", "9107.03N/01131.00E", "GGA/NUL",
       "/Bad Lat/Long", "", true},
      {"$GPRMC,225446,V,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E", NmeaKind::Rmc, "@212254z",
       "4916.45N/12311.12W", "054/000", "/old RMC fix", "", false},
      {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", NmeaKind::Vtg, "*******/", "", "054/005", "", "", false},
      {"$GPVTG,,T,,M,,N,,K", NmeaKind::Vtg, "*******/", "", "VTG/ERR", "", "", true},
      {"$LCGLL,4916.45,N,12311.12,W,225444,A", NmeaKind::Gll, "@211405z", "4916.45N/12311.12W", "GLL/NUL",
       "/Last LOR fix", "", false},
      {"$PGRMZ,1494,f,3", NmeaKind::Altitude, "*******/", "", "NUL/NUL", "", "/A=001494", false},
      {"$PGRMZ,,f,3", NmeaKind::Altitude, "*******/", "", "NUL/NUL", "", "", true},
      {"$GPGSV,3,1,11", NmeaKind::Other, "*******/", "", "NUL/NUL", "", "", false},
  };
  for (const Case& c : cases) {
    const NmeaRecord r = ParseNmea(c.sentence, 0, '/', "211405", false);
    EXPECT_EQ(r.kind, c.kind) << c.sentence;
    EXPECT_EQ(r.time, c.time) << c.sentence;
    EXPECT_EQ(r.position, c.position) << c.sentence;
    EXPECT_EQ(r.course, c.course) << c.sentence;
    EXPECT_EQ(r.fix, c.fix) << c.sentence;
    EXPECT_EQ(r.altitude, c.altitude) << c.sentence;
    EXPECT_EQ(r.error, c.error) << c.sentence;
  }
  EXPECT_EQ(ParseNmea("$GPGGA,123519,4807.038,N", 0, '/', "211405", false).clockField, "123519");
  EXPECT_EQ(ParseNmea("$GPHDM,087.2,M", 0, '/', "211405", false).heading, "087");
  EXPECT_TRUE(ParseNmea("$GPHDM,,M", 0, '/', "211405", false).error);
  EXPECT_TRUE(ParseNmea("$GPGGA,1*", 0, '/', "211405", false).noComma);
  EXPECT_FALSE(ParseNmea("$GPGGA,123519,4807.038,N*00", 0, '/', "211405", false).checksumFits);
  // A heard packet: the "$" follows the header's ":".
  const std::string heard = "N0ABC>GPS::$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K";
  EXPECT_EQ(ParseNmea(heard, int(heard.find('$')), '/', "211405", true).course, "055/006");
}

// Another station's fix keeps its minutes, course and speed to the row's precision, rounded, with
// the carry into minutes and degrees; the own GPS's digits are cut (as the receiver's display
// shows them).
TEST(ParseNmea, AHeardFixIsRoundedToTheRow) {
  struct Case {
    const char* sentence;
    const char* position;
    const char* course;
  } cases[] = {
      {"$GPRMC,123519,A,3349.0378,N,11751.1046,W,012.5,084.5,230394,,", "3349.04N/11751.10W", "085/013"},
      {"$GPRMC,123519,A,4807.038,N,01131.004,E,022.4,084.4,230394,,", "4807.04N/01131.00E", "084/022"},
      {"$GPRMC,123519,A,4959.996,N,17959.995,W,0.4,359.4,230394,,", "5000.00N/18000.00W", "359/000"},
      {"$GPRMC,123519,A,0000.004,S,00000.005,E,10.0,359.6,230394,,", "0000.00S/00000.01E", "360/010"},
      {"$GPRMC,123519,A,4916.45,N,12311.12,W,5.0,0.3,230394,,", "4916.45N/12311.12W",
       "360/005"},  // due north
      {"$GPRMC,123519,A,4916.45,N,12311.12,W,0.2,0.3,230394,,", "4916.45N/12311.12W", "000/000"},  // standing
      {"$GPGGA,123519,8959.9951,N,00000.0049,W,1,08,0.9,545.4,M,46.9,M,,", "9000.00N/00000.00W", "GGA/NUL"},
      {"$GPGLL,3349.0378,N,11751.1046,W,225444,A", "3349.04N/11751.10W", "GLL/NUL"},
      {"$GPVTG,084.5,T,,M,012.5,N,023.1,K", "", "085/013"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    const std::string line = std::string("N0ABC-9>GPS::") + c.sentence;
    const NmeaRecord heard = ParseNmea(line, int(line.find('$')), '/', "211405", true);
    EXPECT_EQ(heard.position, c.position);
    EXPECT_EQ(heard.course, c.course);
  }
  const NmeaRecord own =
      ParseNmea("$GPRMC,123519,A,3349.0378,N,11751.1046,W,012.5,084.5,230394,,", 0, '/', "211405", false);
  EXPECT_EQ(own.position, "3349.03N/11751.10W");
  EXPECT_EQ(own.course, "084/012");
}

TEST_F(NmeaTest, ChecksumsAreCheckedOnlyWhenPresent) {
  EXPECT_EQ(NmeaChecksum("GPGSA,A,3,02,07,15,19,,,,,,,,,2.9,1.9,1.9"), "30");
  EXPECT_TRUE(NmeaChecksumFits(Gga));
  EXPECT_TRUE(NmeaChecksumFits("$GPGGA,123519,4807.038,N"));   // none given
  EXPECT_TRUE(NmeaChecksumFits("$GPGGA,123519,4807.038,N*"));  // "*" with nothing after it
  EXPECT_FALSE(NmeaChecksumFits("$GPGGA,123519,4807.038,N*00"));
  EXPECT_TRUE(NmeaChecksumFits("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a"));
}

// The clock lock moves the station's own clock (its offset), never the host's.
TEST_F(NmeaTest, ClockLockSetsMinutesAndSecondsOfTheStationClock) {
  station_.vb().tonesTakeTime = false;  // the Morse "OK" takes no time here
  const double host = station_.vb().EpochNow();
  G.gps.ClockLockRequest = true;
  Own("$GPGGA,093519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,");
  EXPECT_FALSE(G.gps.ClockLockRequest);
  EXPECT_EQ(platform::TimeText(), "14:35:19");       // hour kept, minutes and seconds from the GPS
  EXPECT_NEAR(station_.vb().EpochNow(), host, 0.5);  // the host clock only ran on by the pause
  EXPECT_NE(platform::ClockOffset(), 0);
  EXPECT_EQ(platform::Screen().Read(1, 12, 29), "* PC now locked to GPS mins *");
  // No request: the time is only read.
  Own("$GPGGA,090000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,");
  EXPECT_EQ(platform::TimeText(), "14:35:19");
  // Across the hour the nearer hour wins: 14:59:58 locked to xx:00:01 becomes 15:00:01.
  platform::SetClockOffset(0);
  station_.vb().Advance(54 * 60 + 58);
  G.gps.ClockLockRequest = true;
  G.gps.GotPosition = false;
  Own("$GPGGA,150001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,");
  EXPECT_EQ(platform::TimeText(), "15:00:01");
  // And back: a clock just past the hour, 15:00:03, locked to xx:59:58 becomes 14:59:58.
  station_.vb().Advance(2);
  G.gps.ClockLockRequest = true;
  G.gps.GotPosition = false;
  Own("$GPGGA,145958,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,");
  EXPECT_EQ(platform::TimeText(), "14:59:58");
  // A time field that is not a time leaves the clock and the request alone.
  G.gps.ClockLockRequest = true;
  G.gps.GotPosition = false;
  Own("$GPGGA,1a0001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,");
  EXPECT_TRUE(G.gps.ClockLockRequest);
}

// Raw "$" packets heard from other stations.
TEST_F(NmeaTest, HeardGgaWaitsForItsCourseLine) {
  EXPECT_EQ(Hear("W1ABC>GPSXYZ,WIDE:$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"),
            "GGA:");
  ASSERT_EQ(G.dec.DeferredRow, FindStation(text::Pad("W1ABC", 9)));
  Hear("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K");
  const std::string row = RowOf("W1ABC");
  EXPECT_EQ(Cols(row, 11, 1), "/");
  EXPECT_EQ(Cols(row, 19, 18), "4807.04N/01131.00E");
  EXPECT_EQ(Cols(row, 38, 7), "055/006");  // the course line rounded like the position
  EXPECT_EQ(Cols(row, 45, 5), "/raw*");
  EXPECT_EQ(Cols(row, 50, 13), "/good GGA FIX");
  EXPECT_EQ(G.dec.DeferredRow, -1);
}

TEST_F(NmeaTest, HeardPositionWithoutCourseIsStoredLater) {
  Hear("W1ABC>GPSXYZ,WIDE:$GPGLL,4916.45,N,12311.12,W,225444,A");
  EXPECT_EQ(Cols(RowOf("W1ABC"), 19, 7), "0000.00");  // not yet
  station_.RunFor(3);
  const std::string row = RowOf("W1ABC");
  EXPECT_EQ(Cols(row, 11, 1), "/");
  EXPECT_EQ(Cols(row, 19, 18), "4916.45N/12311.12W");
  EXPECT_EQ(Cols(row, 45, 5), "/raw*");
  EXPECT_EQ(Cols(row, 50, 13), "/Last GLL fix");
  // The own row is not touched by another station's sentences.
  EXPECT_EQ(Cols(G.dec.StationLine[0].Str(), 19, 7), "0000.00");
}

TEST_F(NmeaTest, HeardRmcIsStoredAtOnceAndTwoStationsDoNotMix) {
  Hear("K2XYZ>GPSXYZ:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
  EXPECT_EQ(Cols(RowOf("K2XYZ"), 19, 18), "4807.04N/01131.00E");
  EXPECT_EQ(Cols(RowOf("K2XYZ"), 38, 7), "084/022");
  // A waiting row of one station is stored when another station's position arrives.
  HearAfter(11, "W1ABC>GPSXYZ:$GPGLL,4916.45,N,12311.12,W,225444,A");
  HearAfter(1, "W2DEF>GPSXYZ:$GPGLL,3916.45,N,07711.12,W,225444,A");
  EXPECT_EQ(Cols(RowOf("W1ABC"), 19, 18), "4916.45N/12311.12W");
  Hear("$GPVTG,100.0,T,,M,010.0,N,,K");
  EXPECT_EQ(Cols(RowOf("W2DEF"), 38, 7), "100/010");
  EXPECT_NE(Cols(RowOf("W1ABC"), 38, 7), "100/010");
}

}  // namespace
}  // namespace kelm::testing

namespace kelm::testing {
namespace {

bool Digits(std::string_view s) {
  return s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Hostile sentences: every byte value in every field of a GGA and an RMC, overlong sentences,
// runs of commas, a lone "$". The own position is either left alone or a real position.
TEST_F(NmeaTest, HostileSentencesNeverGiveABadOwnPosition) {
  const std::vector<std::string> fields = {"$GPGGA", "123519", "4807.038", "N",   "01131.000",
                                           "E",      "1",      "08",       "0.9", "545.4",
                                           "M",      "46.9",   "M",        "",    ""};
  const std::string before = G.dec.StationLine[0].Str();
  auto check = [&](const std::string& sentence) {
    G.gps.GotPosition = false;
    const std::string row = OwnCommitted(sentence);
    const std::string p = Cols(row, 19, 18);
    if (p == Cols(before, 19, 18)) return;
    ASSERT_TRUE(Digits(p.substr(0, 4)) && p[4] == '.' && Digits(p.substr(5, 2)) &&
                (p[7] == 'N' || p[7] == 'S') && Digits(p.substr(9, 5)) && p[14] == '.' &&
                Digits(p.substr(15, 2)) && (p[17] == 'E' || p[17] == 'W'))
        << "row " << row << " from " << sentence;
    for (char c : row) ASSERT_GE(static_cast<unsigned char>(c), 32) << "a control character in the row";
  };
  for (size_t f = 1; f < fields.size(); ++f) {
    for (int b = 0; b < 256; ++b) {
      std::vector<std::string> v = fields;
      v[f].insert(v[f].size() / 2, 1, char(b));
      std::string s = v[0];
      for (size_t i = 1; i < v.size(); ++i) s += "," + v[i];
      check(s);
      std::string rmc =
          "$GPRMC,123519,A," + v[2] + "," + v[3] + "," + v[4] + "," + v[5] + ",022.4,084.4,230394,,";
      check(rmc);
    }
  }
  check("$");
  check("$GP");
  check("$GPGGA");
  check("$GPGGA," + std::string(100000, ','));
  check("$GPGGA,123519," + std::string(100000, '9') + ",N,01131.000,E,1");
  check("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9," + std::string(5000, '9') + ",M");
  check("$PGRMZ," + std::string(5000, '9') + ",f");
  check("$GPVTG," + std::string(5000, '1') + ",T,,M,005.5,N");
}

}  // namespace
}  // namespace kelm::testing

namespace kelm::testing {
namespace {

// The My$ mode: the own GPS's sentences go out through the TNC and come back as own packets.
TEST_F(NmeaTest, OwnRawPacketHeardBackMovesTheOwnStationInMyDollarMode) {
  G.set.GpsPortMode = 99;
  Hear("N0MY>GPSXYZ,WIDE:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
  EXPECT_EQ(G.dec.StationLine[0].Mid(19, 18), "4807.03N/01131.00E");
  EXPECT_EQ(G.dec.StationLine[0].Mid(38, 7), "084/022");
  // Without the mode the own packet heard back is only noted.
  G.set.GpsPortMode = 0;
  Hear("N0MY>GPSXYZ,WIDE:$GPRMC,123519,A,4916.450,N,12311.120,W,022.4,084.4,230394,,");
  EXPECT_EQ(G.dec.StationLine[0].Mid(19, 18), "4807.03N/01131.00E");
}

}  // namespace
}  // namespace kelm::testing
