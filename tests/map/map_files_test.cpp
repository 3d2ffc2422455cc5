// The map list and the map files: the list's header rules (default range, the DEFAULT word),
// comment entries and the entry limit, the choice of the covering map, the two slots and their
// use counts, the three map encodings with the label section, the limits of a slot, and the
// reactions to missing files.
#include "map/map_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "map/map_state.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/virtual_backend.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace fs = std::filesystem;
using namespace kelm;

namespace {

// The three characters that encode (x, y) in the compressed and line formats; y before VScale.
std::string Group(int x, int y) {
  // The third character carries the remainders of both coordinates. Group(10, 20) has hi 10 and lo
  // 4, giving the codes 27, 29 and 27 + 84 = 111. An x above 3663 or a y above 1831 would need a
  // code above 255 and no longer fit one character.
  const int hi = x % 16, lo = y % 8;
  return {char(27 + x / 16), char(27 + y / 8), char(27 + 8 * hi + lo)};
}

// The seven header lines and the format line of a map file.
std::string MapHeader(const std::string& format, double lat = 40, double lon = 100, double units = 600) {
  return text::NumText(lat) + "  origin latitude\r\n" + text::NumText(lon) + "\r\n" + text::NumText(units) +
         "\r\n1\r\n2\r\n3\r\n4\r\n" + format + "\r\n";
}

class MapFilesTest : public ::testing::Test {
 protected:
  // The order matters: the global state is reset before a test changes it, and the station
  // directory is set before anything is loaded. The process id and the serial number keep the
  // directories of parallel runs and of successive tests apart.
  void SetUp() override {
    ResetStation();
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("kelm_mapfiles_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::create_directories(dir_ / "MAPLISTS");
    fs::create_directories(dir_ / "MAPS");
    platform::SetStationDir(dir_.string());
    // The screen model is shared by the tests, so text left by an earlier one could satisfy a
    // check on a row here.
    platform::Screen().Clear();
    auto backend = std::make_unique<platform::VirtualBackend>();
    // With tones taking no time, the virtual clock moves only for real pauses, which the timing
    // checks on warnings measure.
    backend->tonesTakeTime = false;
    previous_ = platform::InstallPlatform(std::move(backend));
  }
  void TearDown() override {
    // Hands back the backend that SetUp put aside, so the next test starts from the same one. The
    // virtual backend must not be used after this.
    platform::InstallPlatform(std::move(previous_));
    // The error code overload keeps a failed removal from throwing out of the teardown; leftovers
    // in the temporary directory are accepted.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Binary mode writes the \r\n pairs exactly as given. The path is relative to the station
  // directory and uses forward slashes, unlike the DOS names the program itself handles.
  void Write(const std::string& relative, const std::string& content) {
    std::ofstream(dir_ / relative, std::ios::binary) << content;
  }
  // A map list with the given header lines (line 1 to 4) and entry lines.
  void WriteList(const std::string& ext, const std::vector<std::string>& entries,
                 const std::string& line1 = "39 region list", const std::string& line3 = "100") {
    // The default latitude, longitude and range come from the first three lines; the longitude is
    // fixed at 98. Entries count only after the exact line "* BEGIN *", so the text before it
    // checks that it is passed over.
    std::string s =
        line1 + "\r\n98 west\r\n" + line3 + "\r\n0 spare\r\nfree text before the entries\r\n* BEGIN *\r\n";
    for (const auto& e : entries) s += e + "\r\n";
    Write("MAPLISTS/MAPLIST." + ext, s);
  }
  // A small map file in the line format with one polyline and the given labels.
  void WriteMap(const std::string& file, const std::vector<std::string>& labels = {}) {
    // The record gives three stored points: the class 6 as (0, 6), then the two groups. The -1
    // line closes the map lines, so whatever is in `labels` is read as the label section.
    std::string s = MapHeader("LineFormat") + "6," + Group(10, 20) + Group(30, 40) + "\r\n-1\r\n";
    for (const auto& l : labels) s += l + "\r\n";
    Write("MAPS/" + file, s);
  }
  // Lists entries, loads the list and sets a view.
  void UseList(const std::vector<std::string>& entries) {
    // The view stays as it was; tests that depend on one call View themselves. Map files are not
    // touched either, so an entry may name a file that does not exist.
    WriteList("TST", entries);
    G.set.MapListExt = "TST";
    LoadMapList();
  }
  void View(float lat, float lon, float range) {
    G.set.CenterLat = lat;
    G.set.CenterLon = lon;
    G.set.ViewRange = range;
  }
  std::string Row(int r) { return platform::Screen().Row(r); }

  // Virtual seconds since `start`.
  static double Since(double start) { return platform::Virtual()->EpochNow() - start; }
  static double Now() { return platform::Virtual()->EpochNow(); }

  fs::path dir_;
  std::unique_ptr<platform::Backend> previous_;
};

// ---- Pure helpers

TEST(MapPoint, DecodesGroupsAndRoundsYToEven) {
  struct Case {
    int c1, c2, c3;
    float vScale;
    int x, y;
  };
  // With vScale 1 the result is X = 16 * (c1 - 27) + (c3 - 27) / 8 and Y = 8 * (c2 - 27) + (c3 -
  // 27) % 8. For the NULs that is -432 - 3 = -435 and -216 - 3 = -219, as C++ division truncates
  // toward zero.
  const Case cases[] = {
      {27, 27, 27, 4.0f / 7, 0, 0},         // the pen-up pattern: never a real point
      {28, 28, 27, 1, 16, 8},               // one step of each coordinate character
      {27, 27, 27 + 8 * 15 + 7, 1, 15, 7},  // the third character's four X bits and three Y bits
      {27, 28, 27, 0.5f, 0, 4},             // 8 * 0.5
      {27, 27, 27 + 5, 0.5f, 0, 2},         // 2.5 rounds to even
      {27, 27, 27 + 7, 0.5f, 0, 4},         // 3.5 rounds to even
      {255, 255, 154, 1, 3663, 1831},       // the largest well-formed group
      {27, 27, 9, 1, -2, -2},               // a code below 27 (hostile file): toward zero, still defined
      {0, 0, 0, 1, -435, -219},             // NULs
  };
  for (const Case& c : cases) {
    // Codes above 127 turn negative where char is signed, so the decoder has to read them back as
    // unsigned bytes; the 255 row fails if it does not.
    const std::string g{char(c.c1), char(c.c2), char(c.c3)};
    const map::MapPoint p = map::DecodeMapPoint(g, c.vScale);
    EXPECT_EQ(p.X, c.x) << c.c1 << "," << c.c2 << "," << c.c3;
    EXPECT_EQ(p.Y, c.y) << c.c1 << "," << c.c2 << "," << c.c3;
  }
  EXPECT_EQ(map::DecodeMapPoint("", 1).X, -435);  // nothing to read is still a number
}

// The steps 7 and 5 share no factor with 16 and 8, so the loops pass through every remainder
// packed into the third character. They are also smaller than 16 and 8, so no value of the first
// two characters is skipped.
TEST(MapPoint, EveryEncodableOffsetDecodesBack) {
  for (int x = 1; x <= 3663; x += 7)
    for (int y = 0; y <= 1831; y += 5) {
      const map::MapPoint p = map::DecodeMapPoint(Group(x, y), 1);
      ASSERT_EQ(p.X, x);
      ASSERT_EQ(p.Y, y);
    }
}

// The default directory is added only to a name without a backslash, and the default extension
// only when no dot stands from the third character on. "..\X" therefore still gets its extension.
// An empty name yields the bare directory.
TEST(MapPath, NormalizesNamesLikeTheListWritesThem) {
  struct Case {
    const char *name, *dir, *ext, *want;
  };
  const Case cases[] = {
      {"DC", "MAPS", "MAP", "MAPS\\DC.MAP"},
      {"DC.MAP", "MAPS", "MAP", "MAPS\\DC.MAP"},
      {"ST.LOUIS", "MAPS", "MAP", "MAPS\\ST.LOUIS"},  // a dot from the third character on is kept
      {"A.B", "MAPS", "MAP", "MAPS\\A.B.MAP"},        // a dot as second character is not an extension
      {"A.MAP", "MAPS", "MAP", "MAPS\\A.MAP.MAP"},
      {"C:\\MAPS\\X", "MAPS", "MAP", "C:\\MAPS\\X.MAP"},
      {"\\OTHER\\X.MAP", "MAPS", "MAP", "\\OTHER\\X.MAP"},
      {"..\\X", "MAPS", "MAP", "..\\X.MAP"},
      {"", "MAPS", "MAP", "MAPS\\"},
      {"ZIPS", "POS", "POS", "POS\\ZIPS.POS"},
  };
  for (const Case& c : cases) EXPECT_EQ(map::NormalizeMapPath(c.name, c.dir, c.ext), c.want) << c.name;
}

TEST(MapListRange, RoundsDownToAPowerOfTwo) {
  // Results stay within 1/32 and 8192: 0.001 is raised to the lower limit and 1e6 cut to the upper
  // one. Zero and negative ranges have no power of two below them and give the widest view.
  const std::pair<float, float> cases[] = {
      {100, 64},     {64, 64},     {65, 64},     {127.9f, 64},        {128, 128}, {0.5f, 0.5f},
      {0.3f, 0.25f}, {8192, 8192}, {1e6f, 8192}, {0.001f, 1.0f / 32}, {0, 8192},  {-4, 8192}};
  for (auto [r, want] : cases) EXPECT_EQ(map::ListDefaultRange(r), want) << r;
}

// ---- The map list

TEST_F(MapFilesTest, ListHeaderGivesTheDefaultView) {
  WriteList("TST", {"MA.MAP,40,100,500"}, "45.5 North America", "100");
  G.set.MapListExt = "TST";
  G.map.UseListDefaultView = true;
  LoadMapList();
  EXPECT_FLOAT_EQ(G.map.MapListDefaultLat, 45.5f);
  EXPECT_FLOAT_EQ(G.map.MapListDefaultLon, 98);
  EXPECT_EQ(G.map.MapListDefaultRange, 64);
  EXPECT_FLOAT_EQ(G.set.CenterLat, 45.5f);
  EXPECT_FLOAT_EQ(G.set.CenterLon, 98);
  EXPECT_EQ(G.set.ViewRange, 64);
  EXPECT_FALSE(G.map.UseListDefaultView);
  EXPECT_EQ(G.diag.FileName, "MAPLISTS\\MAPLIST.TST");

  G.set.ViewRange = 8;
  LoadMapList();  // the second time the default is only offered
  EXPECT_EQ(G.set.ViewRange, 8);
  EXPECT_EQ(text::RTrim(Row(24)),
            " Hit HOME to redraw map at new MAPLIST default  or ESC to return cursor here.");
}

TEST_F(MapFilesTest, DefaultWordCountsOnlyAfterTheFourteenthCharacter) {
  // The comma case shows that the separator is dropped too. Without it the word starts at
  // character 14 of the rest and does not count; were the comma part of the rest, it would start
  // at 15 and count.
  const std::pair<const char*, bool> cases[] = {
      {"39 1234567890123DEFAULT", false},     // at the 14th character of the rest
      {"39 12345678901234DEFAULT", true},     // at the 15th
      {"39    12345678901234DEFAULT", true},  // blanks after the number are not part of the rest
      {"39,1234567890123DEFAULT", false},    {"39 DEFAULT list, not the default", false}, {"39", false},
  };
  for (auto [line1, want] : cases) {
    WriteList("TST", {"MA.MAP,40,100,500"}, line1);
    G.set.MapListExt = "TST";
    LoadMapList();
    EXPECT_EQ(G.map.MapListIsDefault, want) << line1;
  }
}

TEST_F(MapFilesTest, CommentEntriesAreSkippedAndDoNotCount) {
  // An entry is skipped when its name starts with an asterisk or a blank, or is empty. Quotes
  // protect the comma in "A,MB.MAP", and words after the last number are ignored. The array counts
  // from 1, so the three kept entries are 1 to 3.
  UseList({"*USA states,0,0,0", "FIRST.MAP,40,100,500", ",1,2,3", "\" blank first\",1,2,3", "   ",
           "\"A,MB.MAP\",41,101,600", "THIS NAME IS FAR TOO LONG.MAP , 42 , 102 , 700 trailing words"});
  ASSERT_EQ(G.map.MapListCount, 3);
  EXPECT_EQ(G.map.MapListEntries[1].Name.Trimmed(), "FIRST.MAP");
  EXPECT_EQ(G.map.MapListEntries[2].Name.Trimmed(), "A,MB.MAP");
  EXPECT_FLOAT_EQ(G.map.MapListEntries[2].Range, 600);
  EXPECT_EQ(G.map.MapListEntries[3].Name.Trimmed(), "THIS NAME IS FAR TOO");  // cut to 21
  EXPECT_FLOAT_EQ(G.map.MapListEntries[3].Lat, 42);
  EXPECT_FLOAT_EQ(G.map.MapListEntries[3].Lon, 102);
  EXPECT_FLOAT_EQ(G.map.MapListEntries[3].Range, 700);
}

TEST_F(MapFilesTest, EntriesBeforeBeginAreNotRead) {
  // The first marker has a trailing blank and so does not match; NOT2 still belongs to the header.
  // The last entry has no line end and must be read all the same.
  Write("MAPLISTS/MAPLIST.TST",
        "39\r\n98\r\n64\r\n0\r\nNOT.MAP,1,2,3\r\n* BEGIN * \r\nNOT2.MAP,1,2,3\r\n* BEGIN *\r\nYES.MAP,1,2,3");
  G.set.MapListExt = "TST";
  LoadMapList();
  ASSERT_EQ(G.map.MapListCount, 1);
  EXPECT_EQ(G.map.MapListEntries[1].Name.Trimmed(), "YES.MAP");
}

TEST_F(MapFilesTest, AListWithoutEntriesLeavesNoneOfTheOldOnes) {
  UseList({"MA.MAP,1,2,3", "MB.MAP,1,2,3"});
  ASSERT_EQ(G.map.MapListCount, 2);
  // Loading an empty list has to blank the old entries as well as reset the count, or their names
  // would remain in the array.
  UseList({});
  EXPECT_EQ(G.map.MapListCount, 0);
  EXPECT_TRUE(G.map.MapListEntries[1].Name.IsBlank());
}

TEST_F(MapFilesTest, EntryLimitAndTheTooManyWarning) {
  struct Case {
    int entries, count;
    bool warned;
  };
  // The warning starts at 168 entries although 170 are stored. 168 entries thus warn without
  // losing one, while 175 lose the last five.
  for (const Case c : {Case{167, 167, false}, Case{168, 168, true}, Case{175, 170, true}}) {
    std::vector<std::string> e;
    for (int i = 1; i <= c.entries; ++i) e.push_back("M" + std::to_string(i) + ".MAP,1,2,3");
    // Removes the warning of the previous case, which would otherwise still be read in row 12.
    platform::Screen().Clear();
    const double start = Now();
    UseList(e);
    EXPECT_EQ(G.map.MapListCount, c.count) << c.entries;
    EXPECT_EQ(platform::Screen().Read(12, 25, 28) == "Too many MAPS in MAPLIST.map", c.warned) << c.entries;
    EXPECT_NEAR(Since(start), c.warned ? 4 : 0, 0.01) << c.entries;
  }
  EXPECT_EQ(G.map.MapListEntries[170].Name.Trimmed(), "M170.MAP");
}

TEST_F(MapFilesTest, MissingListWithACentreFallsBackToUsa) {
  UseList({"MA.MAP,1,2,3"});
  G.set.MapListExt = "XYZ";
  // A centre other than 0, 0 is what separates this case from the next test, where the same
  // missing list ends the program.
  View(39, 77, 64);
  LoadMapList();
  EXPECT_EQ(G.diag.LastErrorCode, 53);
  EXPECT_EQ(G.diag.FileName, "MAPLISTS\\MAPLIST.XYZ");
  EXPECT_EQ(text::RTrim(Row(1)), "FILE NOT FOUND");
  // Only the extension changes in this call. The USA list is not loaded by it, as the count of the
  // old list shows.
  EXPECT_EQ(G.set.MapListExt, "USA");
  EXPECT_EQ(G.map.MapListCount, 1);  // nothing read, the old list stands
}

// A configuration naming a list that is not there, on a station with no list yet: the fallback
// list is loaded, else any list there is; with none at all the program ends, saying on standard
// error which files it looked for where.
TEST_F(MapFilesTest, MissingListOnAStationWithoutOneLoadsTheFallbackOrAnyList) {
  struct Case {
    std::vector<std::string> lists;  // the lists in MAPLISTS
    const char* loaded;              // "" none: the program ends
  };
  for (const Case& c : {Case{{"USA", "KEL"}, "USA"}, Case{{"KEL", "WES"}, "KEL"}, Case{{}, ""}}) {
    fs::remove_all(dir_ / "MAPLISTS");
    fs::create_directories(dir_ / "MAPLISTS");
    for (const std::string& ext : c.lists) WriteList(ext, {"M" + ext + ".MAP,39,77,100"});
    G.map.MapListCount = 0;
    G.set.MapListExt = "XYZ";
    View(39, 77, 64);
    if (*c.loaded) {
      LoadMapList();
      EXPECT_EQ(text::RTrim(Row(1)), "FILE NOT FOUND");
      EXPECT_EQ(G.set.MapListExt, c.loaded);
      ASSERT_EQ(G.map.MapListCount, 1) << c.loaded;
      EXPECT_EQ(G.map.MapListEntries[1].Name.Trimmed(), "M" + std::string(c.loaded) + ".MAP");
      EXPECT_FLOAT_EQ(G.set.CenterLat, 39) << "the saved view stays";
      continue;
    }
    try {
      LoadMapList();
      ADD_FAILURE() << "the program runs on without a map list";
    } catch (const QuitProgram& q) {
      EXPECT_EQ(q.status, 1);
      const std::string lists = (dir_ / "MAPLISTS").string();
      EXPECT_EQ(q.message, "Can't find MAPS! no map list could be read: looked for " + lists + "/MAPLIST.XYZ and " +
                               lists + "/MAPLIST.USA, and " + lists + " holds no other");
      EXPECT_EQ(text::RTrim(Row(24)), "Can't find MAPS!  no map list in MAPLISTS");
    }
  }
}

TEST_F(MapFilesTest, MissingListWithoutACentreEndsTheProgram) {
  G.set.MapListExt = "XYZ";
  View(0, 0, 8192);
  EXPECT_THROW(LoadMapList(), QuitProgram);
  EXPECT_EQ(text::RTrim(Row(1)), "Can't run without MAPLIST.XYZ!");
}

// ---- Choosing a map

TEST_F(MapFilesTest, TheLastCoveringEntryWinsAndEntryOneWhenNone) {
  UseList({"WORLD.MAP,0,0,99999", "USA.MAP,38,97,2000", "EAST.MAP,38,80,600", "SMALL.MAP,39,77,100"});
  View(39, 77, 64);
  ChooseMap();
  EXPECT_EQ(G.map.BestMap, 4);
  EXPECT_EQ(G.map.PreviousBestMap, 3);
  EXPECT_EQ(G.scr.DisplayMode, " MP");
  EXPECT_FLOAT_EQ(G.view.CosCenterLat, std::cos(39 / 57.296f));

  View(39, 77, 512);  // too large for SMALL, and for EAST across: |77-80| * 45 * cos 39 + 512 > 600
  ChooseMap();
  EXPECT_EQ(G.map.BestMap, 2);

  UseList({"MA.MAP,10,10,100", "MB.MAP,20,20,100"});
  View(-30, -100, 16);
  ChooseMap();
  EXPECT_EQ(G.map.BestMap, 1);
}

TEST_F(MapFilesTest, CoverageIsStrict) {
  // The first entry has range 0 and cannot cover, so a result of 1 is the fallback. If equality
  // counted as covering, the second entry would win.
  UseList({"MA.MAP,0,0,0", "MB.MAP,1,0,124"});
  View(0, 0, 64);  // |0-1|*60 + 64 = 124: not below the range
  ChooseMap();
  EXPECT_EQ(G.map.BestMap, 1);
}

TEST_F(MapFilesTest, ALockedSlotKeepsTheChoice) {
  UseList({"MA.MAP,0,0,99999", "MB.MAP,39,77,100"});
  View(39, 77, 8);
  G.map.CurrentSlot = 1;
  ToggleMapLock();
  EXPECT_EQ(G.map.LockedSlot, 1);
  // MB covers this view and comes last, so an unlocked choice would give 2. Setting 1 by hand
  // shows that the lock leaves the value untouched.
  G.map.BestMap = 1;
  ChooseMap();
  EXPECT_EQ(G.map.BestMap, 1);
  ToggleMapLock();
  EXPECT_EQ(G.map.LockedSlot, -1);
  ChooseMap();
  EXPECT_EQ(G.map.BestMap, 2);
}

// ---- Slots

TEST_F(MapFilesTest, SlotsFillInOrderThenTheLeastUsedIsReplaced) {
  for (const char* f : {"MA.MAP", "MB.MAP", "MC.MAP", "MD.MAP"}) WriteMap(f);
  UseList({"MA.MAP,0,0,1", "MB.MAP,0,0,1", "MC.MAP,0,0,1", "MD.MAP,0,0,1"});
  // EnsureMapLoaded works on BestMap, so setting it picks the entry without ChooseMap. The added
  // use stands in for drawing; without it the counts could not tell the slots apart.
  auto show = [](int entry) {
    G.map.BestMap = entry;
    EnsureMapLoaded();
    G.map.Slots[G.map.CurrentSlot].UseCount += 1;  // what a redraw of the slot adds
  };
  show(1);
  EXPECT_EQ(G.map.CurrentSlot, 0);
  show(2);
  EXPECT_EQ(G.map.CurrentSlot, 1);
  show(1);
  show(1);  // slot 0 used 3 times, slot 1 once
  EXPECT_EQ(G.map.Slots[0].FileName, "MA.MAP");

  // The counts are 3 and 1, so slot 1 gives way. The load sets both counts to 1 and `show` then
  // adds one to the slot on display, which leaves 1 and 2.
  show(3);
  EXPECT_EQ(G.map.CurrentSlot, 1);  // the less used slot
  EXPECT_EQ(G.map.Slots[1].FileName, "MC.MAP");
  EXPECT_EQ(G.map.Slots[0].UseCount, 1);  // both counts start again (slot 1 then drawn once)
  EXPECT_EQ(G.map.Slots[1].UseCount, 2);
  EXPECT_EQ(G.map.Slots[0].FileName, "MA.MAP");

  G.map.Slots[0].UseCount = G.map.Slots[1].UseCount = 5;
  // 2 lies past the slots 0 and 1, meaning that both are filled and the use counts decide which
  // one is replaced.
  G.map.NextLoadSlot = 2;
  G.map.BestMap = 4;
  EnsureMapLoaded();
  EXPECT_EQ(G.map.CurrentSlot, 0);  // a tie replaces slot 0
  EXPECT_EQ(G.map.Slots[0].FileName, "MD.MAP");
  EXPECT_EQ(G.map.Slots[1].UseCount, 1);
}

TEST_F(MapFilesTest, LongUsedSlotsAreStillReplaced) {
  for (const char* f : {"MA.MAP", "MB.MAP", "MC.MAP"}) WriteMap(f);
  UseList({"MA.MAP,0,0,1", "MB.MAP,0,0,1", "MC.MAP,0,0,1"});
  for (int e : {1, 2}) {
    G.map.BestMap = e;
    EnsureMapLoaded();
  }
  // Counts this large must still compare correctly: 15000 is the smaller, so slot 1 is replaced
  // and slot 0 keeps its map.
  G.map.Slots[0].UseCount = 20000;
  G.map.Slots[1].UseCount = 15000;
  G.map.BestMap = 3;
  EnsureMapLoaded();
  EXPECT_EQ(G.map.CurrentSlot, 1);
  EXPECT_EQ(G.map.Slots[1].FileName, "MC.MAP");
}

TEST_F(MapFilesTest, AHeldMapIsFoundWithoutReadingItAgain) {
  WriteMap("MA.MAP");
  WriteMap("MB.MAP");
  UseList({"MA,0,0,1", "MB.MAP,0,0,1"});  // a name without extension identifies its slot too
  G.map.BestMap = 1;
  EnsureMapLoaded();
  G.map.BestMap = 2;
  EnsureMapLoaded();
  fs::remove(dir_ / "MAPS/MA.MAP");
  G.view.ReferenceRange = 3;
  G.set.ViewRange = 16;
  G.map.BestMap = 1;
  EnsureMapLoaded();
  EXPECT_EQ(G.map.CurrentSlot, 0);
  EXPECT_EQ(G.map.Slots[0].FileName, "MA.MAP");
  EXPECT_EQ(G.view.ReferenceRange, 16);  // another slot is shown: labels are measured afresh
  EXPECT_EQ(G.diag.ErrorCount, 0);

  G.view.ReferenceRange = 3;
  EnsureMapLoaded();
  EXPECT_EQ(G.view.ReferenceRange, 3);  // the same slot again

  G.map.BordersMode = true;
  G.map.BestMap = 2;
  EnsureMapLoaded();
  EXPECT_EQ(G.map.CurrentSlot, 1);
  EXPECT_EQ(G.view.ReferenceRange, 3);  // borders mode keeps its own reference
}

TEST_F(MapFilesTest, ANameWithADotIsOpenedAsListed) {
  // The -1 follows the header at once, so this map has no polylines and goes straight to its one
  // label.
  Write("MAPS/ST.LOUIS", MapHeader("LineFormat", 38.6, 90.2, 1200) + "-1\r\nSt Louis,38.6,90.2,64\r\n");
  UseList({"ST.LOUIS,38.6,90.2,100"});
  EnsureMapLoaded();
  EXPECT_EQ(G.diag.ErrorCount, 0);
  EXPECT_EQ(G.map.Slots[0].FileName, "ST.LOUIS");
  EXPECT_EQ(G.map.Slots[0].LabelCount, 1);
  EXPECT_EQ(G.map.Slots[0].UnitsPerDegree, 1200);
  EXPECT_EQ(text::RTrim(Row(24)), "***  LOADING (ST.LOUIS)  INTO RAM.  FORMAT is LineFormat");
}

TEST_F(MapFilesTest, AMissingMapShowsSlotZero) {
  WriteMap("MA.MAP");
  UseList({"MA.MAP,0,0,1", "GONE.MAP,0,0,1"});
  G.map.BestMap = 2;
  EnsureMapLoaded();  // no map has opened yet: another map of the list is drawn rather than none
  EXPECT_EQ(G.map.CurrentSlot, 0);
  EXPECT_EQ(G.map.Slots[0].FileName, "MA.MAP");
  EXPECT_EQ(G.map.BestMap, 2) << "the choice stands";

  const double start = Now();
  const int errors = G.diag.ErrorCount;
  EnsureMapLoaded();
  EXPECT_EQ(G.diag.ErrorCount, errors + 1);
  EXPECT_EQ(G.diag.FileName, "MAPS\\GONE.MAP");
  EXPECT_EQ(G.diag.LastErrorCode, 0);
  EXPECT_EQ(G.map.CurrentSlot, 0);
  EXPECT_NEAR(Since(start), 1, 0.01);
  EXPECT_EQ(G.map.Slots[0].FileName, "MA.MAP");
}

// No map of the list can be read: the program ends, the screen saying so in a line and standard
// error naming the list and the map looked for in the station directory.
TEST_F(MapFilesTest, NoMapAtAllEndsTheProgramSayingWhy) {
  struct Case {
    std::vector<std::string> entries;
    const char *row, *message;  // the message after the station directory's path
  };
  const Case cases[] = {
      {{"GONE.MAP,0,0,1", "ALSO.MAP,0,0,1"}, "Can't find MAPS!  no map of MAPLIST.TST is in MAPS",
       "/MAPLISTS/MAPLIST.TST lists could be read (looked for {dir}/MAPS/ALSO.MAP first)"},
      {{}, "Can't find MAPS!  MAPLIST.TST lists no maps", "/MAPLISTS/MAPLIST.TST lists no maps"},
  };
  for (const Case& c : cases) {
    UseList(c.entries);
    G.map.BestMap = 2;
    try {
      EnsureMapLoaded();
      ADD_FAILURE() << "the program runs on without a map";
    } catch (const QuitProgram& q) {
      std::string want = c.message;
      if (const size_t at = want.find("{dir}"); at != std::string::npos) want.replace(at, 5, dir_.string());
      want = (c.entries.empty() ? "Can't find MAPS! " : "Can't find MAPS! none of the 2 maps that ") +
             dir_.string() + want;
      EXPECT_EQ(q.status, 1);
      EXPECT_EQ(q.message, want);
    }
    EXPECT_EQ(text::RTrim(Row(24)), c.row);
  }
}

TEST_F(MapFilesTest, ANameThatLeavesTheStationDirectoryIsNotOpened) {
  WriteMap("MA.MAP");
  const std::string outside = "OUT" + std::to_string(::getpid()) + ".MAP";
  // The file exists and is a valid map, so the error expected below comes from where the name
  // points and not from a missing file. The process id in the name avoids clashes in the shared
  // temporary directory.
  std::ofstream(dir_.parent_path() / outside) << MapHeader("LineFormat") << "-1\r\nOutside,1,2,3\r\n";
  UseList({"MA.MAP,0,0,1", "..\\" + outside + ",0,0,1"});
  G.map.BestMap = 1;
  EnsureMapLoaded();
  G.map.BestMap = 2;
  EnsureMapLoaded();
  fs::remove(dir_.parent_path() / outside);
  EXPECT_EQ(G.diag.ErrorCount, 1);
  EXPECT_EQ(G.map.CurrentSlot, 0);
  EXPECT_EQ(G.map.Slots[0].FileName, "MA.MAP");
  EXPECT_TRUE(G.map.Slots[1].FileName.empty());
}

TEST_F(MapFilesTest, AnUnreadableMapIsReportedAndSlotZeroShown) {
  WriteMap("MA.MAP");
  // A directory under the map's name can be found but not read as a file, which takes the load
  // past the plain missing-file case.
  fs::create_directories(dir_ / "MAPS/DIR.MAP");
  UseList({"MA.MAP,0,0,1", "DIR.MAP,0,0,1"});
  EnsureMapLoaded();
  G.map.BestMap = 2;
  EnsureMapLoaded();
  EXPECT_GE(G.diag.ErrorCount, 1);
  EXPECT_EQ(G.map.CurrentSlot, 0);
  EXPECT_EQ(text::RTrim(Row(24)), "Maps or MAPS directory not found!");
}

// ---- Map files

TEST_F(MapFilesTest, PlainFormatWithPenUpsAndLabels) {
  Write("MAPS/MP.MAP",
        MapHeader("plain text") +
            "0,0\r\n6\r\n10,7\r\n-20 , 3.5\r\n0,0\r\n3 water\r\n5,14\r\n0,-1\r\n0\r\n"
            "Boston,42.36,71.06,64\r\n\"Hartford, CT\",41.76,72.68,16.5\r\nVery Long Place Name,1,2,3\r\n");
  UseList({"MP.MAP,0,0,1"});
  EnsureMapLoaded();
  const MapSlot& s = G.map.Slots[0];
  EXPECT_FLOAT_EQ(s.CenterLat, 40);
  EXPECT_FLOAT_EQ(s.CenterLon, 100);
  ASSERT_EQ(s.PointCount, 6);
  const int want[][2] = {{0, 6}, {10, 4}, {-20, 2}, {0, 3}, {5, 8}, {0, 0}};  // Y times 4/7, rounded
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.X[i + 1], want[i][0]) << i + 1;
    EXPECT_EQ(s.Y[i + 1], want[i][1]) << i + 1;
  }
  ASSERT_EQ(s.LabelCount, 3);
  EXPECT_EQ(s.LabelNames[1].Trimmed(), "Boston");
  EXPECT_FLOAT_EQ(s.LabelLat[1], 42.36f);
  EXPECT_FLOAT_EQ(s.LabelLon[1], 71.06f);
  EXPECT_FLOAT_EQ(s.LabelMaxRange[1], 64);
  EXPECT_EQ(s.LabelNames[2].Trimmed(), "Hartford, CT");
  EXPECT_FLOAT_EQ(s.LabelMaxRange[2], 16.5f);
  // Label names are cut to 12 characters.
  EXPECT_EQ(s.LabelNames[3].Trimmed(), "Very Long Pl");
}

TEST_F(MapFilesTest, CompressedFormat) {
  // Pen-ups and classes remain decimal lines here; only the points are three-character groups. The
  // final count of 4 is the class 6, two points and the class line after 0,-1.
  Write("MAPS/MC.MAP", MapHeader("Compressed") + " 0,0\r\n6\r\n" + Group(10, 20) + "\r\n" + Group(300, 7) +
                           "\r\n\r\nx\r\n 0,-1\r\n0\r\nLabel,1,2,4\r\n");
  UseList({"MC.MAP,0,0,1"});
  EnsureMapLoaded();
  const MapSlot& s = G.map.Slots[0];
  ASSERT_EQ(s.PointCount, 4);  // the empty and the one-character lines hold no point
  EXPECT_EQ(s.X[1], 0);
  EXPECT_EQ(s.Y[1], 6);
  EXPECT_EQ(s.X[2], 10);
  EXPECT_EQ(s.Y[2], 11);  // 20 * 4/7 = 11.43
  EXPECT_EQ(s.X[3], 300);
  EXPECT_EQ(s.Y[3], 4);
  EXPECT_EQ(s.X[4], 0);
  EXPECT_EQ(s.LabelCount, 1);
}

TEST_F(MapFilesTest, LineFormatMinusOneStartsTheLabels) {
  // Each record starts with its class, stored as (0, class), followed by groups without
  // separators. The two characters "ab" are too few for a group and are dropped. The -1 is stored
  // like a class before the labels begin.
  Write("MAPS/ML.MAP", MapHeader("LineFormat") + "6," + Group(1, 1) + Group(3663, 1831) + "ab\r\n3,\r\n" +
                           "12," + Group(100, 100) + "\r\n-1\r\n" + "Town,1,2,8\r\n6," + Group(5, 5) +
                           "\r\n");
  UseList({"ML.MAP,0,0,1"});
  EnsureMapLoaded();
  const MapSlot& s = G.map.Slots[0];
  ASSERT_EQ(s.PointCount, 7);  // 6 + 2 points, 3 alone, 12 + 1 point, the -1 marker
  EXPECT_EQ(s.X[1], 0);
  EXPECT_EQ(s.Y[1], 6);
  EXPECT_EQ(s.X[3], 3663);
  EXPECT_EQ(s.Y[3], 1046);  // 1831 * 4/7 = 1046.29
  EXPECT_EQ(s.Y[4], 3);
  EXPECT_EQ(s.Y[5], 12);
  EXPECT_EQ(s.X[6], 100);
  EXPECT_EQ(s.X[7], 0);
  EXPECT_EQ(s.Y[7], -1);
  ASSERT_EQ(s.LabelCount, 2);  // after the marker every line is a label
  EXPECT_EQ(s.LabelNames[2].Trimmed(), "6");
}

TEST_F(MapFilesTest, ExcessPointsAndLabelsAreDropped) {
  std::string body = "6,";
  // The class takes element 1 and the first group element 2, so element k holds x = k - 1 and the
  // last one that fits holds 2999. The remainder keeps x within the 3663 a group can encode.
  for (int i = 0; i < 3100; ++i) body += Group(1 + i % 3000, 9);
  body += "\r\n-1\r\n";
  for (int k = 1; k <= 250; ++k) body += "L" + std::to_string(k) + "," + std::to_string(k) + ",2,3\r\n";
  Write("MAPS/BIG.MAP", MapHeader("LineFormat") + body);
  UseList({"BIG.MAP,0,0,1"});
  EnsureMapLoaded();
  const MapSlot& s = G.map.Slots[0];
  EXPECT_EQ(s.PointCount, MaxMapPoints);
  EXPECT_EQ(s.X[MaxMapPoints], 2999);        // the points that fit, then nothing
  EXPECT_EQ(s.LabelCount, MaxRangedLabels);  // the labels are still found past the dropped points
  EXPECT_EQ(s.LabelNames[199].Trimmed(), "L199");
  EXPECT_FLOAT_EQ(s.LabelLat[199], 199);
  // The element after the last label must stay blank; a label written past the limit would show up
  // here.
  EXPECT_TRUE(s.LabelNames[200].IsBlank());
}

TEST_F(MapFilesTest, ALoadReplacesEverythingTheSlotHeld) {
  Write("MAPS/MA.MAP", MapHeader("LineFormat") + "6," + Group(10, 10) + Group(20, 20) +
                           "\r\n-1\r\nOld,1,2,3\r\nOld2,1,2,3\r\n");
  Write("MAPS/MB.MAP", "45\r\n");  // a truncated file
  UseList({"MA.MAP,0,0,1", "MB.MAP,0,0,1"});
  EnsureMapLoaded();
  // Points the next load at slot 0, so that MB overwrites MA instead of filling the free slot.
  G.map.NextLoadSlot = 0;
  G.map.BestMap = 2;
  EnsureMapLoaded();
  const MapSlot& s = G.map.Slots[0];
  EXPECT_EQ(s.FileName, "MB.MAP");
  EXPECT_FLOAT_EQ(s.CenterLat, 45);
  EXPECT_EQ(s.UnitsPerDegree, 600);  // no usable scale
  EXPECT_EQ(s.PointCount, 0);
  EXPECT_EQ(s.LabelCount, 0);
  // MA had x = 10 in this element. The new file ends after its latitude, so the zero can come only
  // from clearing the slot.
  EXPECT_EQ(s.X[2], 0);
  EXPECT_TRUE(s.LabelNames[1].IsBlank());
}

TEST_F(MapFilesTest, OutOfRangeNumbersStayFinite) {
  // 1e999 is too large even for a double, while 1e300 fits a double but not a float, so both
  // conversions are tried. Coordinates and classes are clipped to 32767, the largest 16-bit signed
  // value.
  Write("MAPS/MN.MAP",
        "1e999\r\n-1e999\r\n1e30\r\n0\r\n0\r\n0\r\n0\r\nplain\r\n99999999,1e300\r\n0,-1\r\n1e300\r\n"
        "X,1e300,-1e300,1e300\r\n");
  UseList({"MN.MAP,1e300,-1e300,1e300"});
  View(10, 10, 64);
  // The list entry holds oversized numbers as well. The coverage test must still leave a usable
  // entry, because EnsureMapLoaded loads whatever BestMap names.
  ChooseMap();
  EnsureMapLoaded();
  const MapSlot& s = G.map.Slots[0];
  EXPECT_TRUE(std::isfinite(s.CenterLat));
  EXPECT_TRUE(std::isfinite(s.UnitsPerDegree));
  EXPECT_EQ(s.X[1], 32767);
  EXPECT_EQ(s.Y[1], 32767);
  EXPECT_EQ(s.Y[2], 32767);  // the class of the pen-up, clipped
  ASSERT_EQ(s.LabelCount, 1);
  EXPECT_TRUE(std::isfinite(s.LabelLat[1]) && std::isfinite(s.LabelLon[1]) &&
              std::isfinite(s.LabelMaxRange[1]));
}

}  // namespace
