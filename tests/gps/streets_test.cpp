// The street-atlas export: the line format, label rules and altitude as a table of rows, the selection,
// the number of files, a golden file after a stored report, atomic replacement (a fault leaves the
// old file whole), names from the air that stay inside the file, the triggers and the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/state.h"
#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "gps/streets.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "serial/serial_state.h"
#include "text/text.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

// Checks how station rows become lines for a street atlas, from a single row up to the files on
// disk. Put and Row build table rows with fixed columns; StreetExportLine turns one row into a
// line, and WriteStreetFiles runs the table through the selection into STREETS1.GPS and its
// numbered siblings, which File and Exists look up in the test station's own directory. The
// switches, the selection and the table sit in the global G, so a test sets what it depends on
// before it writes. Later tests reach the same writes through keys, loop passes and heard reports.
// Row 0 is the own station, kept at a zero position so that it adds no line to an expected file.
struct Streets : testing::DecodeTest {
  Streets() {
    G.dec.StationLine[0] = "N0MY      @211400z0000.00N/00000.00W/";  // no position: not written
  }
  // Adds a station whose row is `row` (call in columns 1-9); returns its index.
  static int Put(const std::string& row) {
    // Pad widens a short call to 9 columns and Left cuts off the rest of the row. The whole row is
    // then stored over the new entry, so the test decides every column itself.
    const int i = AddStation(text::Left(text::Pad(row, 9), 9));
    G.dec.StationLine[size_t(i)] = row;
    return i;
  }
  // A station row: call, position text (18), symbol code, then columns 38 on.
  static std::string Row(const std::string& call, const std::string& pos, char code, const std::string& tail) {
    // The call fills columns 1-9, the 9 characters of " !211400z" fill 10-18, the position 19-36
    // and the symbol code 37, which puts the tail at 38. A position text of another length would
    // shift everything after it.
    return text::Pad(call, 9) + " !211400z" + pos + std::string(1, code) + tail;
  }
  std::string File(const std::string& name) {
    std::string content;
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value. A
    // failed read therefore marks the test as failed and still returns the empty text.
    EXPECT_EQ(platform::ReadFile(name, content), 0) << name;
    return content;
  }
  bool Exists(const std::string& name) { return fs::exists(fs::path(station_.Dir()) / name); }
};

// Mic-E comment columns 45-64: «/Kind» + «/Mn/» + the 10-character status text.
std::string MicE(int n, const char* status) {
  // With a course and speed of 7 characters at column 38, this starts at 45 and the status text at
  // 55. A two-digit `n` would push the text out of its columns.
  return "/Mic-E/M" + std::to_string(n) + "/" + status;
}

// Puts one row at a time through StreetExportLine under its own switches. With arrows on, a moving
// station gets a digit for its course in place of the symbol table character: 090 gives 2, 350
// gives 8 and 000 gives 0, so north has two digits. Speed 0 counts as stopped even when a course
// is present. A status label wins over the digit, as the status 5 row at 123/020 shows. An
// altitude counts only after the course and speed, not in their place.
TEST_F(Streets, LinesFollowTheLabelRules) {
  struct Case {
    const char* name;
    std::string row;
    std::string line;  // "" not written
    // The rows set these by position and leave out trailing ones that keep their default. The
    // emergency row's false, false, true, false, true thus means arrows, speed and colour off,
    // text and mobiles on.
    bool arrows = true, speed = true, text = true, color = true, mobiles = false;
  } cases[] = {
      {"moving: direction digit, course and speed", Row("NOCALL-9", "3859.11N/07629.11W", '>', "090/045"),
       " 38.98517     -76.48517      2)    NOCALL-9/090/045"},
      {"arrows off keeps the symbol", Row("NOCALL-9", "3859.11N/07629.11W", '>', "090/045"),
       " 38.98517     -76.48517      />    NOCALL-9/090/045", false},
      {"speed off drops course and speed", Row("NOCALL-9", "3859.11N/07629.11W", '>', "090/045"),
       " 38.98517     -76.48517      2)    NOCALL-9", true, false},
      {"course 350 is north", Row("K1A", "4000.00N/10500.00W", '>', "350/010"),
       " 40           -105           8)    K1A/350/010"},
      {"course 0 speed 1 is north too", Row("K1A", "4000.00N/10500.00W", '>', "000/001"),
       " 40           -105           0)    K1A/000/001"},
      {"stopped: symbol, no course", Row("K1A", "4000.00N/10500.00W", '>', "090/000 parked"),
       " 40           -105           />    K1A"},
      {"weather station: symbol whatever its row holds", Row("WX1", "4000.00N/10500.00W", '_', "090/045g010"),
       " 40           -105           /_    WX1"},
      {"no course text at all", Row("K1A", "4000.00N/10500.00W", '-', "Home station"),
       " 40           -105           /-    K1A"},
      {"east and south", Row("VK2X", "3352.00S/15112.00E", '-', ""),
       "-33.86666      151.2         /-    VK2X"},
      {"latitude exactly 0 is not written", Row("K1A", "0000.00N/10500.00W", '-', ""), ""},
      {"longitude exactly 0 is not written", Row("K1A", "4000.00N/00000.00W", '-', ""), ""},
      {"emergency, whatever the switches", Row("K1M", "4000.00N/10500.00W", '>', "123/000" + MicE(7, "EMERGENCY!")),
       " 40           -105           \\!    K1M/EMERGENCY!", false, false, true, false, true},
      {"emergency without text", Row("K1M", "4000.00N/10500.00W", '>', "123/000" + MicE(7, "EMERGENCY!")),
       " 40           -105           \\!    K1M", true, true, false},
      {"off duty: no status label, no text", Row("K1M", "4000.00N/10500.00W", '>', "123/000" + MicE(0, "Off duty..")),
       " 40           -105           />    K1M"},
      {"status 3 with colour: digit and mark", Row("K1M", "4000.00N/10500.00W", '>', "123/000" + MicE(3, "In Service")),
       " 40           -105           3>    K1M/In Service"},
      {"status 5 without mobiles", Row("K1M", "4000.00N/10500.00W", '>', "123/020" + MicE(5, "Committed.")),
       " 40           -105           \\$    K1M/123/020/Committed."},
      {"status 6 without mobiles", Row("K1M", "4000.00N/10500.00W", '>', "123/000" + MicE(6, "Special...")),
       " 40           -105           \\P    K1M/Special..."},
      {"status 5 with mobiles keeps the symbol", Row("K1M", "4000.00N/10500.00W", '>', "123/000" + MicE(5, "Committed.")),
       " 40           -105           />/M5 K1M/Committed.", true, true, true, false, true},
      {"custom status", Row("K1M", "4000.00N/10500.00W", '>', "123/000/Mic-E/C2/Custom   2"),
       " 40           -105           2v    K1M/C2"},
      {"an own GPS row: course, speed and altitude",
       Row("NOCALL-9", "3859.11N/07629.11W", '>', "090/045/KELM/good RMC Fix/A=005248"),
       " 38.98517     -76.48517      2)    NOCALL-9/090/045/A=005248"},
      {"a stopped station keeps its altitude", Row("K1A", "4000.00N/10500.00W", '>', "000/000/KELM/Last gps fix /A=-00032"),
       " 40           -105           />    K1A/A=-00032"},
      {"no altitude in the course field", Row("K1A", "4000.00N/10500.00W", '-', "/A=001234 at home"),
       " 40           -105           /-    K1A"},
      {"control characters from the air", Row("K\x1b[2J", "4000.00N/10500.00W", '-', ""),
       " 40           -105           /-    K.[2J"},
  };
  for (const Case& c : cases) {
    // Sets the table's top back to row 0, so the stations of earlier cases, several of them with
    // the same call K1A or K1M, don't pile up.
    G.dec.StationTop = 0;
    const int i = Put(c.row);
    G.set.StreetArrowsOn = c.arrows;
    G.set.StreetSpeedOn = c.speed;
    G.set.StreetTextOn = c.text;
    G.set.StreetColorOn = c.color;
    G.set.StreetMobilesOn = c.mobiles;
    std::string line;
    const bool written = StreetExportLine(i, line);
    // An empty expected line stands for a refusal; the text is compared only when a line was
    // produced.
    EXPECT_EQ(written, !c.line.empty()) << c.name;
    if (written) {
      EXPECT_EQ(line, c.line) << c.name;
    }
  }
}

// Mid counts columns from 1. The latitude is 38 + 59.11/60 = 38.98517 and the longitude 76 +
// 29.11/60 = 76.48517, negative for west. The latitude with its padding takes 14 columns and the
// longitude 15, so the fields start at 15 and 30.
TEST_F(Streets, TheExampleStartsItsFieldsAtColumns15And30) {
  const int i = Put(Row("NOCALL-9", "3859.11N/07629.11W", '>', "090/045"));
  std::string line;
  ASSERT_TRUE(StreetExportLine(i, line));
  EXPECT_EQ(text::Mid(line, 15, 9), "-76.48517");
  EXPECT_EQ(text::Mid(line, 30, 2), "2)");
}

TEST_F(Streets, AJustSelectionWritesOnlyTheMatchingStations) {
  Put(Row("WX1", "4000.00N/10500.00W", '_', ""));
  Put(Row("CAR1", "4001.00N/10500.00W", '>', "090/030"));
  // The key counts only while all stations are not asked for, so both are set. Of the two rows,
  // this key lets through the one with the weather symbol and leaves out the car.
  G.view.AllStationsOn = false;
  G.view.DisplayKey = "DoW";
  WriteStreetFiles();
  EXPECT_EQ(File("STREETS1.GPS"), " 40           -105           /_    WX1\r\n");
  G.view.DisplayKey.clear();  // nothing selected and not all stations: nothing written
  WriteStreetFiles();
  // File also requires the read to succeed, so the file is still there but empty: the WX1 line of
  // the first write must not linger.
  EXPECT_EQ(File("STREETS1.GPS"), "");
}

TEST_F(Streets, OneFilePerNetworkedStationAndNoneForZero) {
  Put(Row("K1A", "4000.00N/10500.00W", '-', ""));
  G.set.NetworkedStations = 3;
  WriteStreetFiles();
  for (const char* name : {"STREETS1.GPS", "STREETS2.GPS", "STREETS3.GPS"})
    EXPECT_EQ(File(name), " 40           -105           /-    K1A\r\n") << name;
  EXPECT_FALSE(Exists("STREETS4.GPS"));
  EXPECT_FALSE(Exists("temp.pos")) << "the temporary file was renamed";
  // Cleared by hand, since a leftover from the first write would look like a file written with the
  // count at 0.
  for (const char* name : {"STREETS1.GPS", "STREETS2.GPS", "STREETS3.GPS"}) fs::remove(fs::path(station_.Dir()) / name);
  G.set.NetworkedStations = 0;
  WriteStreetFiles();
  EXPECT_FALSE(Exists("STREETS1.GPS"));
}

TEST_F(Streets, EveryWriteReplacesTheNumberedFile) {
  const int i = Put(Row("K1A", "4000.00N/10500.00W", '-', ""));
  WriteStreetFiles();
  // The latitude moves from 40 to 41, so the file's content tells which of the two writes it came
  // from.
  G.dec.StationLine[size_t(i)] = Row("K1A", "4100.00N/10500.00W", '-', "");
  WriteStreetFiles();
  EXPECT_EQ(File("STREETS1.GPS"), " 41           -105           /-    K1A\r\n")
      << "the second write is not frozen out by the first file";
}

TEST_F(Streets, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  const int i = Put(Row("K1A", "4000.00N/10500.00W", '-', ""));
  WriteStreetFiles();
  const std::string before = File("STREETS1.GPS");
  // The row changes before the faults, so a write that got through would show as 41 instead of
  // matching `before`.
  G.dec.StationLine[size_t(i)] = Row("K1A", "4100.00N/10500.00W", '-', "");
  for (platform::WriteStep step : {platform::WriteStep::Data, platform::WriteStep::Flush, platform::WriteStep::Rename}) {
    platform::InjectWriteFault(step, 1, true);
    WriteStreetFiles();
    // Cleared before the checks and the next round, so each round meets a fault in one step only:
    // the data, the flush or the rename.
    platform::ClearWriteFaults();
    EXPECT_EQ(File("STREETS1.GPS"), before) << int(step);
    EXPECT_FALSE(Exists("temp.pos")) << int(step);
  }
}

TEST_F(Streets, ANameFromTheAirStaysInsideTheFile) {
  // The calls hold path separators of both kinds, parent steps, an absolute path and a drive
  // letter. They may appear as label text but must have no say in where the file goes.
  for (const char* call : {"..\\..\\X", "../../X", "/tmp/X", "C:\\X"}) Put(Row(call, "4000.00N/10500.00W", '-', ""));
  G.set.NetworkedStations = 1;
  WriteStreetFiles();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(station_.Dir()))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before comparing. CFIG821.KEL
  // is the configuration that the Station constructor copies in.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CFIG821.KEL", "STREETS1.GPS"}));
  // The station's directory lies directly under /tmp, so this is the file the call "/tmp/X" would
  // name.
  EXPECT_FALSE(fs::exists(fs::path(station_.Dir()).parent_path() / "X"));
  EXPECT_NE(File("STREETS1.GPS").find("/-    ../../X\r\n"), std::string::npos);
}

TEST_F(Streets, GoldenFileAfterAStoredReport) {
  // With the output on, storing a heard report rewrites the files, which is why WriteStreetFiles
  // is not called here.
  G.set.StreetOutputOn = true;
  G.dec.StationLine[0] = "N0MY      @211400z3859.11N/07629.11W>090/045Own car";
  Hear("K1ABC>KELMT3,WIDE:!3900.00N/07700.00W_180/005g010t050");
  Hear("N0XYZ>KELMT3,WIDE:=3901.50N/07701.25W>270/030Moving west");
  Hear("N0STP>KELMT3,WIDE:!3902.00N/07702.00Wk000/000Parked");
  std::string golden;
  ASSERT_EQ(platform::ReadFile(std::string(KELM_TEST_DATA_DIR) + "/../gps/streets_export.golden", golden, true), 0);
  std::string expected;
  // The golden file is kept with bare line feeds while the export ends its lines with CR LF, so
  // each line feed is widened before the comparison.
  for (char c : golden) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(File("STREETS1.GPS"), expected);
}

TEST_F(Streets, TheVKeyTheLoopPeriodAndACommitRewriteTheFiles) {
  station_.Start();
  G.dec.StationLine[0] = "N0MY      @211400z3859.11N/07629.11W-";
  G.set.StreetOutputOn = false;
  station_.RunFor(60);
  EXPECT_FALSE(Exists("STREETS1.GPS")) << "output off: the loop writes nothing";
  station_.Type("v");
  station_.RunFor(1);
  EXPECT_TRUE(Exists("STREETS1.GPS")) << "V writes whatever the switch";
  // The file is removed after each trigger; otherwise its existence would prove nothing about the
  // next one.
  fs::remove(fs::path(station_.Dir()) / "STREETS1.GPS");
  G.set.StreetOutputOn = true;
  G.set.AuxRefreshSecs = 30;
  station_.RunFor(31);
  EXPECT_TRUE(Exists("STREETS1.GPS")) << "the aux-device period";
  fs::remove(fs::path(station_.Dir()) / "STREETS1.GPS");
  // No loop pass follows, so the write has to happen while the report is being stored.
  Hear("K1ABC>KELMT3,WIDE:!3900.00N/07700.00W-");
  EXPECT_NE(File("STREETS1.GPS").find("K1ABC"), std::string::npos) << "a stored report";
}

TEST_F(Streets, TheMenuTextShowsTheSwitchesThatAreOn) {
  // Starts from the default settings, whatever the fixture left, since the first expected text
  // shows the defaults: everything on but Mobiles. The # entry is a count and carries no -ON.
  G.set = Settings{};
  EXPECT_EQ(StreetsMenuText(), "STREETS SETTINGS:  #, Arrows-ON, Color-ON, Speed-ON, Mobiles, Output-ON, Text-ON");
  G.set.StreetArrowsOn = G.set.StreetColorOn = G.set.StreetSpeedOn = G.set.StreetOutputOn = G.set.StreetTextOn = false;
  G.set.StreetMobilesOn = true;
  EXPECT_EQ(StreetsMenuText(), "STREETS SETTINGS:  #, Arrows, Color, Speed, Mobiles-ON, Output, Text");
}

TEST_F(Streets, TheMenuShowsItsSwitchesAndTogglesThem) {
  station_.Start();
  G.set.StreetOutputOn = true;
  G.set.StreetMobilesOn = false;
  G.set.StreetColorOn = false;  // entering the menu makes it the opposite of Mobiles
  // Restarts the aux period and runs a pass before the file is removed, so that a file found later
  // comes from leaving the menu and not from the loop's timed write.
  G.ser.AuxLastTime = station_.Clock();
  station_.Pass();
  fs::remove(fs::path(station_.Dir()) / "STREETS1.GPS");
  station_.Type("cs");
  // Comes a second after the menu keys and is none of the menu's switch letters.
  station_.Key("x", 1);
  station_.Pass();
  EXPECT_TRUE(G.set.StreetColorOn);
  EXPECT_TRUE(Exists("STREETS1.GPS")) << "the pass after the menu writes the files";
  struct Case {
    const char* keys;
    bool Settings::*field;
  } cases[] = {
      {"csa", &Settings::StreetArrowsOn}, {"csc", &Settings::StreetColorOn}, {"css", &Settings::StreetSpeedOn},
      {"csm", &Settings::StreetMobilesOn}, {"cso", &Settings::StreetOutputOn}, {"cst", &Settings::StreetTextOn},
  };
  for (const Case& c : cases) {
    // Entering the menu sets Color to the opposite of Mobiles, so Mobiles is put back to off in
    // every round, also after the round that turned it on. It comes before `before` is read, so
    // the Mobiles round starts from off.
    G.set.StreetMobilesOn = false;
    const bool before = G.set.*c.field;
    station_.Type(c.keys);
    for (int n = 0; n < 3; ++n) station_.Pass();
    // Color can't be compared with `before`, because entering the menu has already overwritten it
    // by the time C is read. It goes on at entry and off at the key.
    if (c.field != &Settings::StreetColorOn) {
      EXPECT_NE(G.set.*c.field, before) << c.keys;
    } else {
      EXPECT_FALSE(G.set.StreetColorOn) << "entering made it on (Mobiles off), C turned it off";
    }
  }
  station_.Type("cs#4");
  for (int n = 0; n < 3; ++n) station_.Pass();
  EXPECT_EQ(G.set.NetworkedStations, 4);
  // An answer that is not a digit gives 0, and with 0 no street file is written at all.
  station_.Type("cs#x");
  for (int n = 0; n < 3; ++n) station_.Pass();
  EXPECT_EQ(G.set.NetworkedStations, 0);
}

}  // namespace
}  // namespace kelm
