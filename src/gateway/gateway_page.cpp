// The gateway page (see gateway.h): the radio-to-feed column on the left, the feed-to-radio
// column on the right, the last gated packets below. Heard text reaches the screen only as cells
// of the screen model, which shows control bytes as look-alike characters.
#include <string>

#include "core/display_mode.h"
#include "core/state.h"
#include "gateway/gateway.h"
#include "gateway/gateway_state.h"
#include "platform/screen.h"
#include "serial/feed.h"
#include "serial/ports.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// Cells are padded to 39 characters, so the left column covers screen columns 2 to 40 and the
// right one 42 to 80, with column 41 left blank between them.
constexpr int Left = 2, Right = 42;  // the two columns

// "name ........ count" in 38 characters.
std::string CountLine(std::string_view name, long count) {
  const std::string n = std::to_string(count);
  // The name's width shrinks as the count grows, which keeps the last digits aligned down the
  // column: a count of 125 has three digits, so the name is padded to 34 and the line ends at
  // character 37.
  return text::Pad(std::string(name), 37 - int(n.size())) + n;
}

const char* OnOff(bool on) { return on ? "ON" : "off"; }

}  // namespace

void DrawGatewayPage() {
  auto& scr = platform::Screen();
  // GatewayLineHeard calls this again whenever a count changes while the page is up, so the screen
  // is cleared only on entry and later calls paint over what is there. The test has to come before
  // the mode becomes "GATE".
  if (!OnGatewayPage()) ClearScreen();
  G.scr.DisplayMode = "GATE";
  const Settings& s = G.set;
  const GatewayState& g = G.gate;
  // The padding lets a shorter text wipe out the rest of a longer one from the previous drawing,
  // since a redraw doesn't clear.
  auto at = [&scr](int row, int col, std::string_view t) { scr.PrintAt(row, col, text::Pad(t, 39)); };

  const std::string feed = FeedStatusText();
  scr.PrintAt(2, Left, text::Pad(" KELM GATEWAY     feed: " + (feed.empty() ? std::string("none") : feed), 78));
  at(4, Left, std::string("Radio to feed: ") + OnOff(s.GateToFeedOn) + (FeedVerified() ? "" : " (no verified login)"));
  at(4, Right, std::string("Feed to radio: ") + OnOff(s.GateToRadioOn) + (TncCanTransmit() ? "" : " (no TNC sending)"));
  at(5, Right, "heard directly within " + text::NumBare(s.GateHeardMinutes) + " min");
  at(6, Right, "path " + (s.GateRadioPath.empty() ? std::string("direct") : s.GateRadioPath) + ", " +
                   std::to_string(s.GateRadioPerMinute) + "/min, " + std::to_string(s.GateRadioPerFiveMinutes) +
                   "/5 min");

  at(8, Left, CountLine("Gated up", g.Up[size_t(gate::UpRule::Gated)]));
  at(9, Left, "Refused:");
  int row = 10;
  // Starts at 1 because value 0 is Gated, which has its own line above; the seven refusals fill
  // rows 10 to 16.
  for (int r = 1; r < gate::UpRuleCount; ++r)
    at(row++, Left, CountLine(std::string("  ") + gate::UpRuleName(gate::UpRule(r)), g.Up[size_t(r)]));

  at(8, Right, CountLine("Gated down", g.Down[size_t(gate::DownRule::Gated)]));
  at(9, Right, "Refused:");
  row = 10;
  // NotMessage is left out because GateDown returns before counting it. These six take rows 10 to
  // 15, so the rate bound's fixed row 16 follows directly; another rule here would collide with
  // it.
  for (gate::DownRule r : {gate::DownRule::NoGatePath, gate::DownRule::NotHeardDirect, gate::DownRule::HeardOnFeed,
                           gate::DownRule::OnTheRadio, gate::DownRule::Duplicate, gate::DownRule::TooLong})
    at(row++, Right, CountLine(std::string("  ") + gate::DownRuleName(r), g.Down[size_t(r)]));
  at(16, Right, CountLine("Dropped by the rate bound", g.Down[size_t(gate::DownRule::RateBound)]));

  scr.PrintAt(18, Left, text::Pad("Last gated up:", 78));
  // Starting one column in, 77 characters end at column 79, level with the 78-wide headings.
  scr.PrintAt(19, Left + 1, text::Pad(text::Left(g.LastUp.empty() ? "-" : g.LastUp, 77), 77));
  scr.PrintAt(20, Left, text::Pad("Last gated down:", 78));
  scr.PrintAt(21, Left + 1, text::Pad(text::Left(g.LastDown.empty() ? "-" : g.LastDown, 77), 77));
}

}  // namespace kelm
