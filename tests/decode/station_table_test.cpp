// The station table: overflow (and the marked stations it spares), deletion with everything kept
// beside the rows, the call index against a plain scan, and CommitStationRow's merge, reject rule,
// position filter, track memory and proximity alarm.
#include "decode/station_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/assert.h"
#include "decode/call_index.h"
#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "platform/screen.h"

namespace kelm::testing {
namespace {

class StationTableTest : public DecodeTest {
 protected:
  static std::string Call(int n) { return text::Pad("T" + std::to_string(n), 9); }
  // Adds stations T1..Tn as the dispatcher does.
  void Fill(int n) {
    for (int i = 1; i <= n; ++i) AddStation(Call(i));
  }
  // Commits `row` for station `index` as the receive step does.
  void Commit(int index, const std::string& row) {
    CommitStationRow(index, StationRow(row));
  }
  // The first row 0..StationTop holding `call9`, by a plain scan.
  static int Scan(const std::string& call9) {
    for (int i = 0; i <= G.dec.StationTop; ++i)
      if (G.dec.StationLine[size_t(i)].Mid(1, 9) == call9) return i;
    return -1;
  }
};

TEST_F(StationTableTest, OverflowAt302StationsShowsItsMessageOnce) {
  Fill(302);
  EXPECT_EQ(G.dec.StationTop, 302);
  EXPECT_FALSE(G.dec.OverflowShown);
  G.dec.StationHeader[2] = "*T2>KELM:";
  AddStation(Call(303));
  EXPECT_EQ(G.dec.StationTop, 302);
  EXPECT_EQ(G.dec.CurStation, 302);
  EXPECT_EQ(FindStation(Call(1)), -1);
  EXPECT_EQ(FindStation(Call(2)), 1);
  EXPECT_EQ(G.dec.StationHeader[1].Trimmed(), "*T2>KELM:");  // headers moved with their rows
  EXPECT_EQ(FindStation(Call(303)), 302);
  EXPECT_EQ(G.dec.StationLine[302].Mid(10, 27), " @211405z0000.00N/00000.00W");
  EXPECT_EQ(platform::Screen().Read(22, 2, 46), "Arrays full.  Beginning to overwrite old stns.");
  platform::Screen().Clear();
  AddStation(Call(304));
  EXPECT_EQ(FindStation(Call(2)), -1);
  EXPECT_EQ(platform::Screen().Read(22, 2, 12), std::string(12, ' '));  // shown once per run
}

TEST_F(StationTableTest, OverflowSparesMarkedStationsAndOwnObjects) {
  Fill(302);
  G.dec.StationLine[1].Set(ColMark, 'T');  // tracked by the operator
  G.dec.StationLine[2].Set(ColKind, '+');  // an own object
  AddStation(Call(303));
  EXPECT_EQ(FindStation(Call(1)), 1);
  EXPECT_EQ(FindStation(Call(2)), 2);
  EXPECT_EQ(FindStation(Call(3)), -1);  // the oldest unmarked station went
  EXPECT_EQ(FindStation(Call(4)), 3);
  // When every row is spared, the oldest goes after all.
  for (int i = 1; i <= 302; ++i) G.dec.StationLine[size_t(i)].Set(ColMark, 'R');
  AddStation(Call(304));
  EXPECT_EQ(FindStation(Call(1)), -1);
  EXPECT_EQ(G.dec.StationTop, 302);
}

TEST_F(StationTableTest, DeletingARowMovesTheLaterOnesDown) {
  Fill(10);
  for (int i = 1; i <= 10; ++i) {
    G.dec.StationHeader[size_t(i)] = "*H" + std::to_string(i);
    G.dec.StationActivity[size_t(i)] = "A" + std::to_string(i);
    G.dec.StationSendTime[size_t(i)] = float(i);
  }
  G.dec.WatchedWxStation = 7;
  G.dec.AlarmStation = 5;
  DeleteStation(5);
  EXPECT_EQ(G.dec.StationTop, 9);
  for (int i = 5; i <= 9; ++i) {
    EXPECT_EQ(G.dec.StationLine[size_t(i)].Mid(1, 9), Call(i + 1));
    EXPECT_EQ(G.dec.StationHeader[size_t(i)].Trimmed(), "*H" + std::to_string(i + 1));
    EXPECT_EQ(G.dec.StationActivity[size_t(i)].Trimmed(), "A" + std::to_string(i + 1));
    EXPECT_EQ(G.dec.StationSendTime[size_t(i)], float(i + 1));
  }
  EXPECT_EQ(G.dec.StationLine[4].Mid(1, 9), Call(4));
  EXPECT_EQ(G.dec.WatchedWxStation, 6);  // followed its station
  EXPECT_EQ(G.dec.AlarmStation, -1);      // its station is gone
  EXPECT_EQ(FindStation(Call(5)), -1);
  EXPECT_EQ(FindStation(Call(10)), 9);
  DeleteStation(0);  // the own station is never deleted
  EXPECT_EQ(G.dec.StationTop, 9);
}

TEST_F(StationTableTest, KillingAnOwnObjectKeepsItsRow) {
  Fill(3);
  G.dec.StationLine[2].Set(ColKind, '+');
  KillOwnObject(2);
  EXPECT_EQ(G.dec.StationLine[2].At(ColKind), '_');
  EXPECT_EQ(G.dec.StationSendStep[2], 8);
  EXPECT_EQ(G.dec.StationSendTime[2], station_.Clock());
  EXPECT_EQ(G.dec.StationTop, 3);
}

// The index gives the first-match answer of a plain scan through any mix of adds, overflow,
// deletes, renames by a commit, and rows rewritten or reordered behind its back.
TEST_F(StationTableTest, CallIndexAgreesWithAPlainScan) {
  std::mt19937 rng(42);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (int step = 0; step < 8000; ++step) {
    const int op = pick(100);
    const std::string call = Call(pick(400));
    if (op < 55) {
      if (FindStation(call) < 0) AddStation(call);
    } else if (op < 70 && G.dec.StationTop > 0) {
      DeleteStation(1 + pick(G.dec.StationTop));
    } else if (op < 80 && G.dec.StationTop > 0) {
      Commit(1 + pick(G.dec.StationTop), call + " !211405z4903.50N/07201.75W-");  // may rename the row
    } else if (op < 85 && G.dec.StationTop > 1) {
      // Outside code swaps two rows or writes a duplicate call, then reindexes.
      const int a = 1 + pick(G.dec.StationTop), b = 1 + pick(G.dec.StationTop);
      std::swap(G.dec.StationLine[size_t(a)], G.dec.StationLine[size_t(b)]);
      if (op == 84) G.dec.StationLine[size_t(a)].SetMid(1, G.dec.StationLine[size_t(b)].Mid(1, 9));
      if (op % 2 == 0) ReindexStations();  // ... or forgets to
    } else if (op == 99) {
      G.dec.StationLine[0].SetMid(1, call);  // the own call changed
    }
    ASSERT_LE(G.dec.StationTop, MaxStationTop);
    const std::string probe = Call(pick(400));
    ASSERT_EQ(FindStation(probe), Scan(probe)) << "step " << step;
  }
}

// Through overflow, deletes and reordering, each row keeps its header, activity and send values
// beside it, and the rows stand in the order a table that shifts its rows would give.
TEST_F(StationTableTest, ParallelArraysStayInStepWithAShiftingTable) {
  struct Entry {
    std::string call, header, activity;
    float sendTime;
  };
  std::vector<Entry> model = {{}};  // row 0, the own station, is not compared
  std::mt19937 rng(11);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  int next = 1;
  for (int step = 0; step < 3000; ++step) {
    const int op = pick(10);
    if (op < 7) {
      const int n = next++;
      const bool full = G.dec.StationTop == MaxStationTop;
      const int i = AddStation(Call(n));
      G.dec.StationHeader[size_t(i)] = "*H" + std::to_string(n);
      G.dec.StationActivity[size_t(i)] = "A" + std::to_string(n);
      G.dec.StationSendTime[size_t(i)] = float(n);
      if (full) model.erase(model.begin() + 1);  // no marks: the oldest goes
      model.push_back({Call(n), "*H" + std::to_string(n), "A" + std::to_string(n), float(n)});
    } else if (op < 9 && G.dec.StationTop > 0) {
      const int k = 1 + pick(G.dec.StationTop);
      DeleteStation(k);
      model.erase(model.begin() + k);
    } else if (G.dec.StationTop > 1) {  // the list ordering exchanges rows with all beside them
      const int a = 1 + pick(G.dec.StationTop), b = 1 + pick(G.dec.StationTop);
      G.dec.StationLine.Swap(size_t(a), size_t(b));
      G.dec.StationHeader.Swap(size_t(a), size_t(b));
      G.dec.StationActivity.Swap(size_t(a), size_t(b));
      G.dec.StationSendTime.Swap(size_t(a), size_t(b));
      G.dec.StationSendStep.Swap(size_t(a), size_t(b));
      ReindexStations();
      std::swap(model[size_t(a)], model[size_t(b)]);
    }
    ASSERT_EQ(G.dec.StationTop + 1, int(model.size()));
    for (int i = 1; i <= G.dec.StationTop; ++i) {
      ASSERT_EQ(G.dec.StationLine[size_t(i)].Mid(1, 9), model[size_t(i)].call) << step;
      ASSERT_EQ(G.dec.StationHeader[size_t(i)].Trimmed(), model[size_t(i)].header) << step;
      ASSERT_EQ(G.dec.StationActivity[size_t(i)].Trimmed(), model[size_t(i)].activity) << step;
      ASSERT_EQ(G.dec.StationSendTime[size_t(i)], model[size_t(i)].sendTime) << step;
      ASSERT_EQ(FindStation(model[size_t(i)].call), i) << step;
    }
    // The row just vacated is empty again.
    if (G.dec.StationTop < MaxStationTop) {
      ASSERT_EQ(G.dec.StationLine[size_t(G.dec.StationTop + 1)].Trimmed(), "") << step;
    }
  }
}

TEST(LocateStamp, FindsEachStampOfAscendingRunsWithGaps) {
  // Row 0 unused; rows 1..n hold ascending stamps in runs with gaps, as a full table leaves them.
  std::vector<uint32_t> stamps = {0};
  for (uint32_t s = 5; stamps.size() <= 40; s += stamps.size() % 7 == 0 ? 50 : 1) stamps.push_back(s);
  const int last = int(stamps.size()) - 1;
  for (int first = 1; first <= last; first += 13)
    for (int top = first; top <= last; top += 11)
      for (uint32_t stamp = 0; stamp <= stamps[size_t(last)] + 2; ++stamp) {
        int want = -1;
        for (int i = first; i <= top; ++i)
          if (stamps[size_t(i)] == stamp) want = i;
        ASSERT_EQ(LocateStamp(stamps.data(), first, top, stamp), want)
            << "rows " << first << ".." << top << " stamp " << stamp;
      }
  EXPECT_EQ(LocateStamp(stamps.data(), 3, 2, stamps[2]), -1);  // no rows
}

// The check behind the table's assertions: the index agrees with the rows after it indexed them
// and after each change it followed, and disagrees once the rows or the top change behind its back.
TEST(StampedIndex, AgreesWithTheRowsOnlyWhileItFollowedThem) {
  std::vector<std::string> rows(12, std::string(9, ' '));
  auto callOf = [&](int i) { return rows[size_t(i)].data(); };
  auto set = [&](int i, const char* call) { rows[size_t(i)] = text::Pad(call, 9); };
  StampedIndex<12> index;
  for (int i = 1; i <= 5; ++i) set(i, ("C" + std::to_string(i)).c_str());
  set(4, "C2");  // a duplicate: row 2 is the first holding C2
  index.Reindex(5, callOf);
  EXPECT_TRUE(index.Agrees(5, callOf));
  set(6, "C6");
  index.Added(6, callOf);
  EXPECT_TRUE(index.Agrees(6, callOf));
  const CallKey c2 = CallKey::Of("C2");
  rows.erase(rows.begin() + 2);  // row 2 removed: row 4's C2 (now row 3) becomes the first
  rows.push_back(std::string(9, ' '));
  index.Removed(2, 6, c2, true, callOf);
  EXPECT_TRUE(index.Agrees(5, callOf));
  EXPECT_EQ(index.Find(c2, 5, callOf), 3);

  EXPECT_FALSE(index.Agrees(4, callOf)) << "another top than the one it was kept for";
  const std::string kept = rows[1];
  set(1, "C9");
  EXPECT_FALSE(index.Agrees(5, callOf)) << "a row renamed behind its back";
  rows[1] = kept;
  EXPECT_TRUE(index.Agrees(5, callOf));
  set(1, "C5");  // now rows 1 and 4 hold C5: the index still names row 4
  EXPECT_FALSE(index.Agrees(5, callOf)) << "an earlier row given the call behind its back";
}

// In the checked builds (test, sanitized and fuzz), a table change that leaves the parallel arrays
// out of step or the top beyond the last station row stops the program.
TEST_F(StationTableTest, BrokenInvariantsStopTheCheckedBuild) {
  if (!AssertionsOn) GTEST_SKIP() << "assertions are off in this build";
  Fill(3);
  EXPECT_DEATH(
      {
        G.dec.StationHeader.Swap(1, 2);  // one array reordered without the others
        AddStation(Call(4));
      },
      "ParallelRowsInStep");
  EXPECT_DEATH(
      {
        G.dec.StationTop = ScratchRow;  // the scratch row taken for a station
        ReindexStations();
      },
      "StationTop <= MaxStationTop");
  AddStation(Call(4));  // (the table itself was left sound)
  EXPECT_EQ(FindStation(Call(4)), 4);
}

TEST_F(StationTableTest, MergeKeepsOrReplacesTheCommentTail) {
  Fill(1);
  Commit(1, Call(1) + " !211405z4903.50N/07201.75W-A long comment text");
  Commit(1, Call(1) + " !211406z4903.50N/07201.75W-Short");
  EXPECT_EQ(text::RTrim(G.dec.StationLine[1].Mid(38)), "Shortg comment text");
  // "%" in the mark column (a positionless weather report) replaces the whole tail.
  Commit(1, Call(1) + "%_211407z4903.50N/07201.75W_c220s004");
  EXPECT_EQ(text::RTrim(G.dec.StationLine[1].Mid(11)), "_211407z4903.50N/07201.75W_c220s004");
  EXPECT_EQ(G.dec.StationLine[1].At(ColMark), ' ');  // the stored mark stays
  // "%" or "&" inside the report columns: nothing is stored.
  Commit(1, Call(1) + " !211408z49%3.50N/07201.75W-Bad");
  Commit(1, Call(1) + " !211408z4903.50N/072&1.75W-Bad");
  EXPECT_EQ(G.dec.StationLine[1].Mid(12, 7), "211407z");
}

// The position a commit hands on (to the follow-ups and the batch decoder's record) is always the
// one the stored row reads as, also when a short report leaves part of the old row in place.
TEST_F(StationTableTest, TheHandedOnPositionIsTheStoredRowsPosition) {
  Fill(1);
  const std::string reports[] = {
      " !211405z4903.50N/07201.75W-A long comment",
      " !211406z4903.50N/07201.75W-",    // the same position
      " !211407z4803.50S/17201.75E>",    // another one
      " !211408z4803.5",                 // cut: the rest of the old position stays
      " @211409z",                       // only a kind and a time stamp
      "%_211410z4903.50N/07201.75W_c220",  // the whole tail replaced
      " !211411z4903.50N/07201.75W ",    // no symbol: the old one stays
  };
  for (const std::string& r : reports) {
    G.dec.rx.Reset();
    Commit(1, Call(1) + r);
    const RowPosition stored = RowLatLon(G.dec.StationLine[1].View());
    if (G.dec.rx.StoredPositionRow == 1) {
      EXPECT_EQ(G.dec.rx.StoredPosition.lat, stored.lat) << r;
      EXPECT_EQ(G.dec.rx.StoredPosition.lon, stored.lon) << r;
      EXPECT_EQ(G.dec.rx.StoredPosition.kind, stored.kind) << r;
      EXPECT_EQ(G.dec.rx.StoredPosition.table, stored.table) << r;
      EXPECT_EQ(G.dec.rx.StoredPosition.code, stored.code) << r;
    }
  }
}

// The reject rule holds for each report column 11-36 alike, and for no column after them.
TEST_F(StationTableTest, PercentOrAmpersandInAnyReportColumnRejectsTheRow) {
  Fill(1);
  const std::string good = Call(1) + " !211407z4903.50N/07201.75W-Stored";
  for (char bad : {'%', '&'})
    for (int col = ColKind; col <= 40; ++col) {
      Commit(1, good);
      std::string report = Call(1) + " !211408z4903.51N/07201.76W-Newer!";
      report[size_t(col - 1)] = bad;
      Commit(1, report);
      const std::string stored(G.dec.StationLine[1].Trimmed());
      EXPECT_EQ(stored, col <= 36 ? good : report) << bad << " in column " << col;
    }
}

TEST_F(StationTableTest, TrackPointsWithAndWithoutThePositionFilter) {
  for (bool filterOn : {false, true}) {
    G.set.PosFilterOn = filterOn;
    G.dec.TrackCount = 0;
    const std::string call = filterOn ? Call(2) : Call(1);
    AddStation(call);
    const int i = G.dec.CurStation;
    Commit(i, call + " !211405z4903.50N/07201.75W>");
    Commit(i, call + " !211406z4903.53N/07201.75W>");  // about 55 m north
    EXPECT_EQ(G.dec.TrackCount, filterOn ? 2 : 1) << filterOn;
    EXPECT_EQ(G.dec.TrackMemory[1].Mid(1, 9), call);
  }
  // A changed comment at the same place is a new point too.
  Commit(G.dec.CurStation, Call(2) + " !211407z4903.53N/07201.75W>       new words here");
  EXPECT_EQ(G.dec.TrackCount, 3);
}

// A weather report at the same place: with the position filter on it always counts as a new point;
// otherwise a changed comment counts only while weather logging is on.
TEST_F(StationTableTest, WeatherReportTrackPoints) {
  struct Case {
    bool filterOn, wxLogOn, commentChanged;
    int points;  // track points after the second report
  } cases[] = {
      {false, false, true, 1}, {false, true, true, 2}, {true, false, true, 2},
      {true, true, true, 2},   {false, false, false, 1}, {true, false, false, 2},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.filterOn << c.wxLogOn << c.commentChanged);
    G.set.PosFilterOn = c.filterOn;
    G.set.WxLogOn = c.wxLogOn;
    const std::string call = Call(++n);
    AddStation(call);
    const int i = G.dec.CurStation;
    G.dec.TrackCount = 0;
    Commit(i, call + " @211405z4903.50N/07201.75W_090/005g010t050 first");
    Commit(i, call + " @211406z4903.50N/07201.75W_090/005g010t050 " + (c.commentChanged ? "second" : "first"));
    EXPECT_EQ(G.dec.TrackCount, c.points);
  }
}

TEST_F(StationTableTest, TrackMemoryNeverOverflows) {
  AddStation(Call(1));
  for (int i = 0; i < 400; ++i) {
    Commit(1, Call(1) + " !211405z49" + std::to_string(10 + i % 50) + ".50N/07201.75W>");
    ASSERT_LE(G.dec.TrackCount, TrackFullCount + 1);
  }
}

TEST_F(StationTableTest, ProximityAlarmForANewStationOnly) {
  Commit(0, "N0MY      !211405z4000.00N/07500.00W-");
  EXPECT_NEAR(G.dec.OwnLat, 40.0, 1e-5);
  G.dec.RadarMiles = 10;
  // A new station 5 miles north.
  Hear("N1NEAR>KELM:!4004.35N/07500.00W>");
  const int i = FindStation("N1NEAR   ");
  EXPECT_EQ(G.dec.AlarmStation, i);
  EXPECT_EQ(G.dec.StationLine[size_t(i)].At(ColMark), 'A');
  G.dec.AlarmStation = -1;  // the operator silenced it
  HearAfter(11, "N1NEAR>KELM:!4004.35N/07500.00W>");
  EXPECT_EQ(G.dec.AlarmStation, -1);
  // Far away: nothing.
  Hear("N2FAR>KELM:!4104.35N/07500.00W>");
  EXPECT_EQ(G.dec.AlarmStation, -1);
  // "A": every report of a station in range.
  G.dec.AlarmScope = "A";
  HearAfter(11, "N1NEAR>KELM:!4004.35N/07500.00W>");
  EXPECT_EQ(G.dec.AlarmStation, i);
  // "R": only stations the operator marked for radar.
  G.dec.AlarmStation = -1;
  G.dec.AlarmScope = "R";
  Hear("N3NEAR>KELM:!4004.35N/07501.00W>");
  EXPECT_EQ(G.dec.AlarmStation, -1);
}

TEST_F(StationTableTest, ActivityShiftsEveryHour) {
  Fill(2);
  CountActivity(1);
  CountActivity(1);
  ActivityTick();
  EXPECT_EQ(G.dec.StationActivity[0].At(1), char(32 + 14));
  EXPECT_EQ(G.dec.StationActivity[1].At(1), ' ');
  EXPECT_EQ(G.dec.StationActivity[1].At(2), char(32 + 2));
  EXPECT_EQ(G.dec.StationActivity[QueryActivityRow].At(1), ' ');
}

TEST_F(StationTableTest, ClearStationsKeepsTheOwnRow) {
  Hear("N0CALL>KELM:>status text");
  ClearStations();
  EXPECT_EQ(G.dec.StationTop, 0);
  EXPECT_EQ(G.dec.StatusTop, 0);
  EXPECT_EQ(G.dec.ChronoCount, 0);
  EXPECT_EQ(FindStation("N0CALL   "), -1);
  EXPECT_EQ(FindStation("N0MY     "), 0);
}

}  // namespace
}  // namespace kelm::testing
