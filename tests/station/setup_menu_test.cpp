// The SETUP menu with scripted keys: what each item changes, the answer handed back, and the
// closing redraw of the setup status line on every path.
#include "station/setup_menu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "harness/harness.h"
#include "ui/prompts.h"

namespace kelm {
namespace {

using testing::Station;

struct Case {
  const char* keys;                      // the menu keys, then any answers
  std::function<void(Settings&)> given;  // settings before the menu
  std::function<void(const Settings&)> expect;
};

// Runs the menu on `keys` and checks what it left; every path ends with the prompt line cleared and
// the setup status line drawn afresh.
void RunCase(const Case& c) {
  Station st;
  st.vb().deadline = st.Epoch() + 3600;
  if (c.given) c.given(G.set);
  platform::Screen().PrintAt(23, 1, std::string(80, '#'));
  st.Type(c.keys);
  std::string key;
  SetupMenu(key);
  EXPECT_FALSE(st.vb().KeysPending()) << c.keys;
  c.expect(G.set);
  const std::string shown = st.Row(23);
  DrawSetupStatus();
  EXPECT_EQ(shown, st.Row(23)) << "setup status line redrawn after " << c.keys;
  EXPECT_EQ(st.Row(25), std::string(80, ' ')) << c.keys;
}

TEST(SetupMenu, DfSetup) {
  const Case cases[] = {
      {"DD", nullptr, [](const Settings& s) { EXPECT_EQ(s.DfspMode, 55); }},
      {"DD", [](Settings& s) { s.DfspMode = 55; }, [](const Settings& s) { EXPECT_EQ(s.DfspMode, 0); }},
      {"DJ", nullptr, [](const Settings& s) { EXPECT_EQ(s.DfspMode, 66); }},
      {"DJ", [](Settings& s) { s.DfspMode = 55; }, [](const Settings& s) { EXPECT_EQ(s.DfspMode, 0); }},
      {"dm-10.7\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.MagVar, -10); }},
      {"DM\r", [](Settings& s) { s.MagVar = 7; }, [](const Settings& s) { EXPECT_EQ(s.MagVar, 7); }},
      // A variation no compass has is refused, as --set refuses it.
      {"DM500\r", [](Settings& s) { s.MagVar = 7; }, [](const Settings& s) { EXPECT_EQ(s.MagVar, 7); }},
      {"DX", nullptr, [](const Settings& s) { EXPECT_EQ(s.DfspMode, 0); }},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(SetupMenu, Other) {
  const Case cases[] = {
      {"OA350\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.GroundLevelFt, 350); }},
      {"OA99999\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.GroundLevelFt, 0); }},
      {"OR-5\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.RedrawSecs, 0); }},
      {"OB", nullptr, [](const Settings& s) { EXPECT_TRUE(s.BeepsOff); }},
      {"OB", [](Settings& s) { s.BeepsOff = true; }, [](const Settings& s) { EXPECT_FALSE(s.BeepsOff); }},
      {"OD", nullptr, [](const Settings& s) { EXPECT_TRUE(s.DailySaveOn); }},
      {"OE9\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.ScreenLines, 25); }},
      {"OG", nullptr, [](const Settings& s) { EXPECT_TRUE(s.GameOn); }},
      {"OL", nullptr, [](const Settings& s) { EXPECT_TRUE(s.LockOn); }},
      {"OR30\r", nullptr,
       [](const Settings& s) {
         EXPECT_TRUE(s.RedrawOn);
         EXPECT_EQ(s.RedrawSecs, 30);
       }},
      {"OR", [](Settings& s) { s.RedrawOn = true; }, [](const Settings& s) { EXPECT_FALSE(s.RedrawOn); }},
      {"OS", nullptr, [](const Settings& s) { EXPECT_TRUE(s.ScreenSaverOn); }},
      {"OZ-8\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.TimeZone, -8); }},
      {"OZ13\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.TimeZone, -5); }},
      {"OZ\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.TimeZone, -5); }},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(SetupMenu, Modes) {
  const Case cases[] = {
      {"MA", nullptr, [](const Settings& s) { EXPECT_FALSE(s.AutoSpaceOn) << "only with the Space format"; }},
      {"MA", [](Settings& s) { s.SpaceOn = true; }, [](const Settings& s) { EXPECT_TRUE(s.AutoSpaceOn); }},
      {"MA",
       [](Settings& s) {
         s.SpaceOn = true;
         s.AutoSpaceOn = true;
       },
       [](const Settings& s) { EXPECT_FALSE(s.AutoSpaceOn); }},
      {"MNapz1\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.AltNetTo, "APZ1"); }},
      {"MN\r", [](Settings& s) { s.AltNetTo = "APZ1"; },
       [](const Settings& s) { EXPECT_EQ(s.AltNetTo, ""); }},
      {"MDx", nullptr, [](const Settings&) {}},
      {"MM", nullptr, [](const Settings& s) { EXPECT_EQ(s.LanMode, 1); }},
      {"MM", [](Settings& s) { s.LanMode = 1; }, [](const Settings& s) { EXPECT_EQ(s.LanMode, 0); }},
      {"MM", [](Settings& s) { s.LanMode = -1; }, [](const Settings& s) { EXPECT_EQ(s.LanMode, -1); }},
      {"MZ", nullptr, [](const Settings& s) { EXPECT_EQ(s.LanMode, -1); }},
      {"MZ", [](Settings& s) { s.LanMode = 1; }, [](const Settings& s) { EXPECT_EQ(s.LanMode, 0); }},
      {"MO", nullptr,
       [](const Settings& s) { EXPECT_FALSE(s.OutNewGga) << "nothing while position output is off"; }},
      {"MO", [](Settings& s) { s.OutGgaOn = true; }, [](const Settings& s) { EXPECT_TRUE(s.OutNewGga); }},
      {"MS", [](Settings& s) { s.OtherFilterOn = false; },
       [](const Settings& s) {
         EXPECT_TRUE(s.SpecialMode);
         EXPECT_TRUE(s.OtherFilterOn);
       }},
      {"MS",
       [](Settings& s) {
         s.SpecialMode = true;
         s.OtherFilterOn = false;
       },
       [](const Settings& s) {
         EXPECT_FALSE(s.SpecialMode);
         EXPECT_FALSE(s.OtherFilterOn);
       }},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(SetupMenu, Formats) {
  const Case cases[] = {
      {"FC", nullptr, [](const Settings& s) { EXPECT_TRUE(s.CompressedOn); }},
      {"FG", nullptr, [](const Settings& s) { EXPECT_TRUE(s.GridFormatOn); }},
      {"FS", nullptr, [](const Settings& s) { EXPECT_TRUE(s.SpaceOn); }},
      {"FS",
       [](Settings& s) {
         s.SpaceOn = true;
         s.AutoSpaceOn = true;
       },
       [](const Settings& s) {
         EXPECT_FALSE(s.SpaceOn);
         EXPECT_FALSE(s.AutoSpaceOn);
       }},
      {"FN",
       [](Settings& s) {
         s.MscatterOn = s.SpaceOn = s.AutoSpaceOn = true;
         s.PathLengthLimit = 4;
       },
       [](const Settings& s) {
         EXPECT_FALSE(s.MscatterOn || s.SpaceOn || s.AutoSpaceOn);
         EXPECT_EQ(s.PathLengthLimit, 27);
       }},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(SetupMenu, AnswerHandedBack) {
  struct Answer {
    const char* keys;
    const char* key;
  };
  for (const Answer& a :
       {Answer{"S", "SAVE"}, {"s", "SAVE"}, {"Q", "Q"}, {"\r", ""}, {"OB", "B"}, {"T", "T"}}) {
    Station st;
    st.Type(a.keys);
    std::string key;
    SetupMenu(key);
    EXPECT_EQ(key, a.key) << a.keys;
  }
}

TEST(SetupMenu, UnlistedKeyAndTimeoutChangeNothingAndRedrawTheStatusLine) {
  for (const char* keys : {"Q", "OQ", "MQ", "FQ", ""}) {
    RunCase({keys, nullptr, [](const Settings& s) {
               const Settings fresh;
               EXPECT_EQ(s.DfspMode, fresh.DfspMode);
               EXPECT_EQ(s.BeepsOff, fresh.BeepsOff);
               EXPECT_EQ(s.LanMode, fresh.LanMode);
               EXPECT_EQ(s.CompressedOn, fresh.CompressedOn);
             }});
  }
}

TEST(SetupMenu, StatusLineShowsTheChange) {
  Station st;
  st.Type("OL");
  std::string key;
  SetupMenu(key);
  EXPECT_NE(st.Row(23).find("| LOCKED  "), std::string::npos);
}

TEST(SetupMenu, NetFeed) {
  const Case cases[] = {
      {"NSrotate.example:14580\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.FeedServer, "rotate.example:14580"); }},
      // An answer that names no server is refused; "-" takes the feed away; Enter keeps it.
      {"NSno-port\r", [](Settings& s) { s.FeedServer = "a.example:1"; },
       [](const Settings& s) { EXPECT_EQ(s.FeedServer, "a.example:1"); }},
      {"NS-\r", [](Settings& s) { s.FeedServer = "a.example:1"; }, [](const Settings& s) { EXPECT_EQ(s.FeedServer, ""); }},
      {"NS\r", [](Settings& s) { s.FeedServer = "a.example:1"; },
       [](const Settings& s) { EXPECT_EQ(s.FeedServer, "a.example:1"); }},
      {"NP12345\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.FeedPasscode, "12345"); }},
      {"NP12x45\r", [](Settings& s) { s.FeedPasscode = "-1"; }, [](const Settings& s) { EXPECT_EQ(s.FeedPasscode, "-1"); }},
      // The filter keeps its case: the server's filter language is lower case.
      {"NFr/39.7/-105/50\r", nullptr, [](const Settings& s) { EXPECT_EQ(s.FeedFilter, "r/39.7/-105/50"); }},
      {"NX", nullptr, [](const Settings& s) { EXPECT_TRUE(s.FeedSendOn); }},
      {"NX", [](Settings& s) { s.FeedSendOn = true; }, [](const Settings& s) { EXPECT_FALSE(s.FeedSendOn); }},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(SetupMenu, APasscodeIsEchoedMasked) {
  Station st;
  st.vb().deadline = st.Epoch() + 3600;
  platform::Screen().Locate(10, 5);
  st.Type("12345\r");
  EXPECT_EQ(ReadLineFromKeyboard(10, true), "12345");
  EXPECT_EQ(st.Read(10, 5, 6), "***** ");
  EXPECT_EQ(st.Dump().find("12345"), std::string::npos);
}


// "?" at a SETUP menu lists its items with the settings they change (the names --set knows, their
// values now and what they do), and the menu is asked again with the list on the screen.
TEST(SetupMenu, QuestionMarkListsTheSettingsEachItemChanges) {
  const struct {
    const char* keys;    // the keys that reach the help
    const char* item;     // a line of the help: an item ...
    const char* setting;  // ... and the setting it changes, with its value
    const char* choice;  // then a choice at the menu asked again
    std::function<void(const Settings&)> expect;
  } cases[] = {
      {"?", " P  POSrate ", "AuxRefreshSecs=30 ", "x", nullptr},
      {"O?", " B  Beeps ", "BeepsOff=off ", "b", [](const Settings& s) { EXPECT_TRUE(s.BeepsOff); }},
      {"D?", " M  MAGvar ", "MagVar=0 ", "d", [](const Settings& s) { EXPECT_EQ(s.DfspMode, 55); }},
      {"F?", " C  Compressed ", "CompressedOn=off ", "c", [](const Settings& s) { EXPECT_TRUE(s.CompressedOn); }},
      {"M?", " O  OutNEWgga ", "OutNewGga=off ", "x", nullptr},
      {"N?", " P  Passcode ", "FeedPasscode=****5 ", "x", nullptr},
      {"NG?", " U  Up-to-feed ", "GateToFeedOn=off ", "u", [](const Settings& s) { EXPECT_TRUE(s.GateToFeedOn); }},
      {"G?", " D  DGPS ", "DgpsOn=off ", "d", [](const Settings& s) { EXPECT_TRUE(s.DgpsOn); }},
      {"GM?", " K  Klynas ", "StreetOutputOn=on ", "r", [](const Settings& s) { EXPECT_EQ(s.NmeaSentences, -7); }},
  };
  for (const auto& c : cases) {
    Station st;
    st.vb().deadline = st.Epoch() + 3600;
    G.set.FeedPasscode = "12345";
    std::string atChoice;
    bool listed = true;
    st.vb().onKeyRead = [&](const std::string& key) {
      if (key != c.choice) return;
      atChoice = st.Dump();
      // Every setting the help names is one the table has: shown as NAME=value (a name the table
      // lacks would stand bare; the notes of items that change no setting start in lower case).
      for (int row = 4; row <= 22; ++row) {
        const std::string line = st.Row(row);
        if (line.size() > 15 && std::isupper(static_cast<unsigned char>(line[15])) && line.find('=') == std::string::npos)
          listed = false;
      }
    };
    st.Type(std::string(c.keys) + c.choice);
    std::string key;
    SetupMenu(key);
    EXPECT_FALSE(st.vb().KeysPending()) << c.keys;
    bool found = false;  // the item's line names the setting with its value
    for (size_t at = 0; at != std::string::npos && !found; at = atChoice.find('\n', at + 1)) {
      const std::string line = atChoice.substr(at, atChoice.find('\n', at + 1) - at);
      found = line.find(c.item) != std::string::npos && line.find(c.setting) != std::string::npos;
    }
    EXPECT_TRUE(found) << c.keys << "\n" << atChoice;
    EXPECT_TRUE(listed) << c.keys << "\n" << atChoice;
    EXPECT_EQ(atChoice.find("12345"), std::string::npos) << "the passcode never in the clear";
    if (c.expect) c.expect(G.set);
  }
}

}  // namespace
}  // namespace kelm
