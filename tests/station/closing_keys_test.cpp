// The key that closes a viewer, a chart, a replay, a listing or a menu is used up by it: each is
// walked in turn, opened, closed with its key, and the next key must meet no question or menu and
// act as a command of the station (L shows the latest-status page). Before, the Q that left the
// symbol chart, a viewer's last page or a replay that had ended opened the quit question, where
// the Esc a newcomer pressed next ended the station without saving.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "files/file_state.h"
#include "pages/pages_fixture.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace kelm {
namespace {

namespace scan = platform::scan;

std::string Ext(int scanCode) {
  return platform::ExtKey(scanCode);
}
const std::string PgDn = Ext(scan::PgDn), AltS = platform::AltKey('S');

struct ClosingKeys : testing::PagesTest {
  // What the key after the closing one met on the screen: a question (on row 23) or a menu (on
  // row 25) is boxed black on yellow.
  struct Met {
    bool read = false;
    bool question = false, menu = false;
    std::string questionLine, promptLine;
  };
  static bool Boxed(int row) {
    return platform::Screen().Attr(row, 1) == platform::ColourAttr(platform::colour::Black, platform::colour::Brown);
  }

  // Types `open` (a key every 0.1 s), `close` 10 s later and the probe L a second after that,
  // with the map shown first; returns what the probe met.
  Met Walk(const std::vector<std::string>& open, const std::string& close) {
    Keys(" ");
    G.files.QuitRequested = false;
    double at = 0;
    for (const std::string& k : open) st_.Key(k, at += 0.1);
    st_.Key(close, at + 10);
    st_.Key("l", at + 11);
    Met met;
    size_t read = 0;
    st_.vb().onKeyRead = [&](const std::string&) {
      if (++read == open.size() + 2) met = {true, Boxed(23), Boxed(25), Row(23), Row(25)};
    };
    Drain();
    st_.vb().onKeyRead = nullptr;
    return met;
  }
};

TEST_F(ClosingKeys, EveryViewerChartReplayAndMenuUsesUpTheKeyThatClosesIt) {
  st_.WriteFile("HSTS\\SHORT.HST",
                "ST001     @211400z3940.00N/10450.00W>moving\r\n"
                "ST001     @211401z3941.00N/10450.00W>moving\r\n");
  st_.WriteFile("STREETS.GPS", " 39.66667     -104.8333      />    ST001\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> open;
    std::string close;
    std::function<void()> before = [] {};
  } cases[] = {
      {"the symbol chart", {"?", "s"}, "q"},
      {"the title screen", {"?", "a"}, "q"},
      {"the key summary on its last page", {"?", "n", PgDn, PgDn}, "q"},
      {"the help text on its last page", {"?", "h", PgDn}, "q"},
      {"the path help on its last page", {"?", "d", PgDn}, "q"},
      {"the path help on its first page, left with Esc", {"?", "d"}, "\x1b"},
      {"a README document on its last page", {"?", "f", "t", "r", "o", "u", "b", "l", "e", "\r", PgDn}, "q"},
      {"a replay of the empty track memory", {"o", "r"}, "q"},
      {"a replay of the track memory that has ended",
       {"o", "r", "\r"},
       "q",
       [] {
         G.dec.TrackMemory[1] = "ST001     @211400z3940.00N/10450.00W>moving";
         G.dec.TrackMemory[2] = "ST001     @211401z3941.00N/10450.00W>moving";
         G.dec.TrackCount = 2;
       }},
      {"a replay of a file that has ended", {"f", "r", "s", "h", "o", "r", "t", "\r", "\r"}, "q"},
      {"the street listing of the view page", {"v", "s"}, "q"},
      {"the satellite page", {AltS, "g", "p"}, "q"},
      {"the quit question, any other key", {"q"}, "z"},
      {"the help menu", {"?"}, "\x1b"},
      {"the controls menu", {"c"}, "\x1b"},
      {"the file menu", {"f"}, "\x1b"},
      {"the input menu", {"i"}, "\x1b"},
      {"the maps menu", {"m"}, "\x1b"},
      {"the operations menu", {"o"}, "\x1b"},
      {"the weather menu", {"w"}, "\x1b"},
      {"the transmit menu", {"x"}, "\x1b"},
      {"the setup menu", {AltS}, "\x1b"},
      {"a submenu of the setup menu", {AltS, "o"}, "\x1b"},
      {"a submenu of the maps menu", {"m", "f"}, "\x1b"},
      {"a submenu of the file menu", {"f", "p"}, "\x1b"},
      {"a submenu of the controls menu", {"c", "f"}, "\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    const Met met = Walk(c.open, c.close);
    std::printf("%s: [%s] [%s] %s\n", c.what, met.questionLine.c_str(), met.promptLine.c_str(), G.scr.DisplayMode.c_str());
    EXPECT_TRUE(met.read) << "the key after the closing one was read";
    EXPECT_FALSE(met.menu) << "a menu was open: " << met.promptLine;
    EXPECT_FALSE(met.question) << "a question was open: " << met.questionLine;
    EXPECT_EQ(G.scr.DisplayMode, "LSL") << "the key after the closing one is a command";
    EXPECT_FALSE(G.files.QuitRequested);
  }
}

}  // namespace
}  // namespace kelm
