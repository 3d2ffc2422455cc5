// Map redraw benchmarks: a full redraw (map choice, line pass into the dot layer, place names,
// every station with its name, course vector and track, legend, cursor, status line) of a map of
// 3000 points and 199 place names with the station table full (302 heard stations and the own),
// 160 track points; the same with the rows turned into the characters the terminal draws; and
// the station plot alone. Zooming is one such redraw, so it should stay well under 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "map/map_files.h"
#include "map/map_state.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/terminal_draw.h"
#include "platform/virtual_backend.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace {

using kelm::G;
namespace fs = std::filesystem;

std::string Group(int x, int y) {
  return {char(27 + x / 16), char(27 + y / 8), char(27 + 8 * (x % 16) + y % 8)};
}

// 150 polylines of 19 points (each after its pen-up record: 3000 points) winding across the view,
// and 199 place names, on a map of 600 units a degree with its origin at 42N 102W.
std::string BigMap() {
  std::string s = "42\r\n102\r\n600\r\n1\r\n2\r\n3\r\n4\r\nLineFormat\r\n";
  const int classes[] = {3, 4, 6, 7, 8, 12, 1};
  for (int line = 0; line < 150; ++line) {
    s += std::to_string(classes[line % 7]) + ",";
    for (int p = 0; p < 19; ++p) {
      const int x = 300 + (line * 97 + p * 53) % 1800;
      const int y = 600 + (line * 61 + p * 37 + int(40 * std::sin(p))) % 1200;
      s += Group(x, y);
    }
    s += "\r\n";
  }
  s += "-1\r\n";
  for (int k = 0; k < 199; ++k) {
    const float lat = 38.6f + float(k % 20) * 0.14f, lon = 101.8f - float(k / 20) * 0.36f;
    s += "Place" + std::to_string(k) + "," + std::to_string(lat) + "," + std::to_string(lon) + "," +
         std::to_string(k % 3 == 0 ? 16 : 128) + "\r\n";
  }
  return s;
}

// A station with the big map in view at range 64 and a full station table around the centre.
class BenchStation {
 public:
  BenchStation() {
    auto vb = std::make_unique<kelm::platform::VirtualBackend>(1798797600.0, 0);
    previous_ = kelm::platform::InstallPlatform(std::move(vb));
    kelm::ResetStation();
    char tmpl[] = "/tmp/kelm-bench-map-XXXXXX";
    dir_ = mkdtemp(tmpl);
    for (const char* d : {"SYSTEM", "MAPS", "MAPLISTS"}) fs::create_directories(fs::path(dir_) / d);
    kelm::platform::SetStationDir(dir_);
    kelm::platform::WriteFileAtomic("MAPLISTS\\MAPLIST.BEN",
                                    "40 bench list\r\n100\r\n64\r\n0\r\n* BEGIN *\r\nBIG.MAP,40,100,500\r\n");
    kelm::platform::WriteFileAtomic("MAPS\\BIG.MAP", BigMap());
    G.set.MapListExt = "BEN";
    G.set.StreetOutputOn = false;
    kelm::LoadMapList();
    G.set.CenterLat = 40;
    G.set.CenterLon = 100;
    G.set.ViewRange = 64;
    G.view.ReferenceRange = 64;
    G.set.LabelFormat = kelm::LabelCallsigns;

    const char* symbols[] = {"/>", "/#", "/_", "/-", "/[", "S#", "/;", "\\k"};
    auto& d = G.dec;
    for (int i = 0; i <= kelm::MaxStationTop; ++i) {
      const float lat = 39.0f + float((i * 37) % 200) * 0.01f;
      const float lon = 101.2f - float((i * 53) % 240) * 0.01f;
      const char* sym = symbols[i % 8];
      std::string call = kelm::text::Pad("K" + std::to_string(1000 + i), 9);
      std::string report = i % 3 == 0 ? "045/030 moving" : "PHG5360 fixed";
      if (sym[1] == '_') report = "220/004g012t071r000p010P005h38b10132";
      d.StationLine[size_t(i)] = call + " !010945z" + kelm::LatLonText(lat, lon, sym[0]) + sym[1] + report;
    }
    d.StationTop = kelm::MaxStationTop;
    for (int t = 1; t <= 160; ++t) d.TrackMemory[size_t(t)] = d.StationLine[size_t((t * 7) % 40)];
    d.TrackCount = 160;
    kelm::RedrawMap();  // loads the map into its slot
  }
  ~BenchStation() {
    kelm::platform::InstallPlatform(std::move(previous_));
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  std::unique_ptr<kelm::platform::Backend> previous_;
  std::string dir_;
};

void BM_FullMapRedraw(benchmark::State& state) {
  BenchStation st;
  for (auto _ : state) {
    kelm::RedrawMap();
    benchmark::DoNotOptimize(kelm::platform::Screen().Cell(12, 40));
  }
  state.counters["points"] = double(G.map.Slots[size_t(G.map.CurrentSlot)].PointCount);
  state.counters["stations"] = double(G.dec.StationTop + 1);
}
BENCHMARK(BM_FullMapRedraw)->Unit(benchmark::kMillisecond);

// A screen of `cols` x `rows` in the 25-row layout, as on a terminal of that size: the map uses it
// whole at the 25-row scale, so a larger screen shows a larger area.
void UseScreen(int cols, int rows) {
  G.scr.LayoutRows = 25;
  G.scr.ScreenRows = rows;
  G.scr.ScreenCols = cols;
  G.scr.CellHeight = 8;
  std::string unused;
  kelm::ComputeScreenRows(unused);
}

// The redraw and the characters of every row as the terminal backend computes them to draw, on a
// screen of 80 x 25 and on one of 200 x 60 (a larger terminal must feel as quick); the slowest
// single redraw beside the mean.
void BM_FullMapRedrawToTerminalText(benchmark::State& state) {
  BenchStation st;
  const int cols = int(state.range(0)), rows = int(state.range(1));
  UseScreen(cols, rows);
  kelm::RedrawMap();
  double slowest = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    kelm::RedrawMap();
    for (int r = 1; r <= rows; ++r)
      benchmark::DoNotOptimize(kelm::platform::RowText(kelm::platform::Screen(), r, cols, true));
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["max_ms"] = slowest;
  UseScreen(80, 25);
}
BENCHMARK(BM_FullMapRedrawToTerminalText)->Args({80, 25})->Args({200, 60})->Unit(benchmark::kMillisecond);

void BM_PlotAllStations(benchmark::State& state) {
  BenchStation st;
  for (auto _ : state) kelm::PlotAllStations();
}
BENCHMARK(BM_PlotAllStations)->Unit(benchmark::kMicrosecond);

// The richest map the station ships (the most points of all files in data/MAPS), drawn with every
// feature on: lines, water, roads, borders, place names, station names, course vectors and
// tracks, and the civil-air-patrol cell numbers, with the station table full around its centre.
class ShippedMapStation {
 public:
  ShippedMapStation() {
    auto vb = std::make_unique<kelm::platform::VirtualBackend>(1798797600.0, 0);
    previous_ = kelm::platform::InstallPlatform(std::move(vb));
    kelm::ResetStation();
    char tmpl[] = "/tmp/kelm-bench-shipped-XXXXXX";
    dir_ = mkdtemp(tmpl);
    kelm::platform::SetStationDir(dir_ + "/station", kelm::platform::FindSkeletonDir());
    int best = -1;
    for (const std::string& name : kelm::platform::ListFiles("MAPS\\*.MAP")) {
      std::vector<std::string> lines;
      if (kelm::platform::ReadLines("MAPS\\" + name, lines) != 0) continue;
      auto slot = std::make_unique<kelm::MapSlot>();
      kelm::map::ParseMapFile(lines, *slot, 4.0f / 7.0f);
      if (slot->PointCount > best) {
        best = slot->PointCount;
        name_ = name;
        lat_ = slot->CenterLat;
        lon_ = slot->CenterLon;
        labels_ = slot->LabelCount;
      }
    }
    // A list of that map alone; the view at its centre at range 64 (centres are corners for the
    // converted maps: the view moves half a degree into the map).
    kelm::platform::WriteFileAtomic("MAPLISTS\\MAPLIST.BEN", "40 bench list\r\n100\r\n64\r\n0\r\n* BEGIN *\r\n" +
                                                                  name_ + ",0,0,99999\r\n");
    G.set.MapListExt = "BEN";
    G.set.StreetOutputOn = false;
    kelm::LoadMapList();
    G.set.CenterLat = lat_ - 1;
    G.set.CenterLon = lon_ - 1;
    G.set.ViewRange = 64;
    G.view.ReferenceRange = 64;
    G.set.CapGridMode = 1;
    G.set.LabelFormat = kelm::LabelCallsigns;
    const char* symbols[] = {"/>", "/#", "/_", "/-", "/[", "S#", "/;", "\\k"};
    auto& d = G.dec;
    for (int i = 0; i <= kelm::MaxStationTop; ++i) {
      const float lat = G.set.CenterLat - 1 + float((i * 37) % 200) * 0.01f;
      const float lon = G.set.CenterLon + 1.2f - float((i * 53) % 240) * 0.01f;
      const char* sym = symbols[i % 8];
      std::string call = kelm::text::Pad("K" + std::to_string(1000 + i), 9);
      std::string report = i % 3 == 0 ? "045/030 moving" : "PHG5360 fixed";
      d.StationLine[size_t(i)] = call + " !010945z" + kelm::LatLonText(lat, lon, sym[0]) + sym[1] + report;
    }
    d.StationTop = kelm::MaxStationTop;
    for (int t = 1; t <= 160; ++t) d.TrackMemory[size_t(t)] = d.StationLine[size_t((t * 7) % 40)];
    d.TrackCount = 160;
    kelm::RedrawMap();
  }
  ~ShippedMapStation() {
    kelm::platform::InstallPlatform(std::move(previous_));
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string name_;
  float lat_ = 0, lon_ = 0;
  int labels_ = 0;

 private:
  std::unique_ptr<kelm::platform::Backend> previous_;
  std::string dir_;
};

void BM_RichestShippedMapAllFeatures(benchmark::State& state) {
  ShippedMapStation st;
  UseScreen(int(state.range(0)), int(state.range(1)));
  double slowest = 0;  // the slowest single redraw, milliseconds
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    kelm::RedrawMap();
    benchmark::DoNotOptimize(kelm::platform::Screen().Cell(12, 40));
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["max_ms"] = slowest;
  state.SetLabel(st.name_);
  state.counters["points"] = double(G.map.Slots[size_t(G.map.CurrentSlot)].PointCount);
  state.counters["labels"] = double(st.labels_);
  state.counters["stations"] = double(G.dec.StationTop + 1);
  UseScreen(80, 25);
}
BENCHMARK(BM_RichestShippedMapAllFeatures)->Args({80, 25})->Args({200, 60})->Unit(benchmark::kMillisecond);

}  // namespace
