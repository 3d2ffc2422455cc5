// The key summary shipped in SYSTEM\SUMMARY.sys (help menu, NEWuser) names every key the
// dispatcher acts on: the single keys and digits of the key tables, the extended keys, and the
// zoom and paging keys the map takes. A key added to a table without a line in the summary fails
// here, as does a key the summary cannot name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "harness/harness.h"
#include "map/view.h"
#include "pages/list_paging.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "station/keyboard.h"
#include "text/text.h"

namespace kelm {
namespace {

namespace scan = platform::scan;

// The names the summary uses for the keys a PC keyboard produces.
std::map<std::string, std::string> KeyNames() {
  std::map<std::string, std::string> names;
  for (int c = 1; c < 128; ++c) {
    std::string name(1, char(c));
    if (c >= 1 && c <= 26) name = std::string("Ctrl-") + char('A' + c - 1);
    names[std::string(1, char(c))] = name;
  }
  names["\r"] = "Enter";
  names["\t"] = "Tab";
  names["\b"] = "Backspace";
  names["\x1b"] = "Esc";
  names[" "] = "Space";
  const std::pair<int, const char*> extended[] = {
      {scan::F1, "F1"},         {scan::F2, "F2"},          {scan::F3, "F3"},         {scan::F4, "F4"},
      {scan::F5, "F5"},         {scan::F6, "F6"},          {scan::F7, "F7"},         {scan::F8, "F8"},
      {scan::F9, "F9"},         {scan::F10, "F10"},        {scan::F11, "F11"},       {scan::F12, "F12"},
      {scan::Home, "Home"},     {scan::End, "End"},        {scan::Up, "Up"},         {scan::Down, "Down"},
      {scan::Left, "Left"},     {scan::Right, "Right"},    {scan::PgUp, "PgUp"},     {scan::PgDn, "PgDn"},
      {scan::Insert, "Ins"},    {scan::Delete, "Del"},     {scan::ShiftTab, "Shift-Tab"},
      {scan::CtrlPgUp, "Ctrl-PgUp"}, {scan::CtrlPgDn, "Ctrl-PgDn"}, {scan::CtrlLeft, "Ctrl-Left"},
      {scan::CtrlRight, "Ctrl-Right"}, {scan::CtrlHome, "Ctrl-Home"}, {scan::CtrlEnd, "Ctrl-End"},
      {scan::CtrlUp, "Ctrl-Up"}, {scan::CtrlDown, "Ctrl-Down"},
  };
  for (const auto& [code, name] : extended) names[platform::ExtKey(code)] = name;
  for (char c = 'A'; c <= 'Z'; ++c) names[platform::AltKey(c)] = std::string("Alt-") + c;
  for (char c = '0'; c <= '9'; ++c) names[platform::AltKey(c)] = std::string("Alt-") + c;
  return names;
}

// The key names of the summary: the words of each line's key column (columns 2-14).
std::set<std::string> SummaryKeys(const std::vector<std::string>& lines) {
  std::set<std::string> keys;
  for (const std::string& line : lines) {
    std::istringstream words(text::Mid(line, 2, 13));
    for (std::string w; words >> w;) keys.insert(w);
  }
  return keys;
}

TEST(KeySummary, NamesEveryKeyTheDispatcherHandles) {
  testing::Station st;
  st.Start();
  std::vector<std::string> lines;
  ASSERT_EQ(platform::ReadLines("SYSTEM\\SUMMARY.sys", lines), 0);
  const std::set<std::string> summary = SummaryKeys(lines);
  const std::map<std::string, std::string> names = KeyNames();

  std::vector<std::string> handled = DispatchedKeys();
  // The zoom and paging keys: every extended key the map's step takes.
  for (const auto& [key, name] : names)
    if (key.size() == 2 && ZoomAndPagingStep(key)) handled.push_back(key);
  ASSERT_GT(handled.size(), 60u);

  for (const std::string& key : handled) {
    const auto it = names.find(key);
    ASSERT_NE(it, names.end()) << "a key without a name: code " << int(static_cast<unsigned char>(key.back()));
    EXPECT_TRUE(summary.count(it->second)) << "SUMMARY.sys does not list " << it->second;
  }
}

// The zoom keys' lines say which way each zooms, as the map does it: a key that widens the range
// zooms out.
TEST(KeySummary, SaysWhichWayEachZoomKeyGoes) {
  testing::Station st;
  st.Start();
  std::vector<std::string> lines;
  ASSERT_EQ(platform::ReadLines("SYSTEM\\SUMMARY.sys", lines), 0);
  auto lineOf = [&](const std::string& keys) {
    for (const std::string& l : lines)
      if (text::RTrim(text::Mid(l, 2, 13)) == keys) return l;
    return std::string();
  };
  auto widens = [&](int scanCode) {
    G.set.ViewRange = 64;
    Zoom(platform::ExtKey(scanCode));
    return G.set.ViewRange > 64;
  };
  // "PgUp PgDn  zoom the map A / B": A is PgUp's way.
  const std::string both = lineOf("PgUp PgDn");
  ASSERT_FALSE(both.empty());
  const size_t slash = both.find(" / ");
  ASSERT_NE(slash, std::string::npos) << both;
  EXPECT_EQ(both.substr(slash - 3, 3) == "out", widens(scan::PgUp)) << both;
  EXPECT_EQ(both.substr(slash + 3, 2) == "in", !widens(scan::PgDn)) << both;
  for (const auto& [keys, code] : {std::pair{"Ctrl-PgUp", scan::CtrlPgUp}, std::pair{"Ctrl-PgDn", scan::CtrlPgDn}}) {
    const std::string l = lineOf(keys);
    ASSERT_FALSE(l.empty()) << keys;
    EXPECT_NE(l.find(widens(code) ? "zoom out" : "zoom in"), std::string::npos) << l;
  }
}

TEST(KeySummary, EveryHelpFileFitsTheScreenWidthAndEndsItsLines) {
  testing::Station st;
  for (const char* name : {"SYSTEM\\SUMMARY.sys", "SYSTEM\\KELMHLP.sys", "SYSTEM\\UNPROTO.sys"}) {
    std::string content;
    ASSERT_EQ(platform::ReadFile(name, content), 0) << name;
    EXPECT_EQ(text::Right(content, 2), "\r\n") << name;
    std::vector<std::string> lines;
    ASSERT_EQ(platform::ReadLines(name, lines), 0);
    for (const std::string& l : lines) EXPECT_LE(l.size(), 80u) << name << ": " << l;
  }
}

}  // namespace
}  // namespace kelm
