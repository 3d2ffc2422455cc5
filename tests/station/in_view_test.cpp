// What the operator must know stays in view, through the main loop: the ports' states end row 24
// on every page and follow the link within the pass that sees it change, without covering a
// warning or drawing under an open question; a port's notice goes when the port works again; the
// notice of a damaged backup stands over the redraws after the load until a key or some seconds.
#include <gtest/gtest.h>

#include <string>

#include "core/state.h"
#include "files/file_state.h"
#include "harness/harness.h"
#include "map/redraw.h"
#include "platform/channel.h"
#include "serial/ports.h"
#include "serial/serial_fixture.h"
#include "serial/tnc_job.h"
#include "text/text.h"
#include "ui/notices.h"
#include "ui/prompts.h"

namespace kelm::testing {
namespace {

// A started station whose TNC port is the scripted fake `tnc`.
platform::FakeChannel* StartWithFakeTnc(Station& st) {
  platform::FakeChannel* tnc = InstallFakeTnc();
  st.Start();
  G.set.TncPortOn = true;
  G.set.TncPortName = "COM1:";
  OpenPorts();
  FinishTncJob();
  st.Pass();
  return tnc;
}

// The last `n` columns of row 24.
std::string RowEnd(Station& st, int n) { return st.Read(24, 81 - n, n); }

TEST(PortStates, EndRow24OnEveryPageAndFollowTheLinkInThePassThatSeesIt) {
  struct Case {
    const char* key;
    const char* page;
    int col;
    const char* pageText;  // what the page itself shows on row 24 from `col` (still there)
  } cases[] = {
      {" ", "the map", 40, " <--- 2048 Statute Mi"},
      {"P", "positions", 1, " =@ KELM,  /! TNC's,  *+ OBJ's"},
      {"L", "latest status", 1, " Move cursor down and hit ENTER for more options. "},
      {"H", "heard", 1, " Move cursor down and hit ENTER for more options. "},
      {"B", "bulletins", 1, "        "},
  };
  for (const Case& c : cases) {
    Station st;
    platform::FakeChannel* tnc = StartWithFakeTnc(st);
    st.Key(c.key);
    st.Pass();
    EXPECT_EQ(RowEnd(st, 7), "|TNC OK") << c.page;
    tnc->SetHealthy(false);
    st.Pass();
    EXPECT_EQ(RowEnd(st, 9), "|TNC down") << c.page;
    tnc->SetHealthy(true);  // tried again 2 s later
    st.RunFor(3);
    EXPECT_EQ(RowEnd(st, 9), "  |TNC OK") << c.page << ": the longer state's columns are blanked";
    EXPECT_EQ(st.Read(24, c.col, int(std::string(c.pageText).size())), c.pageText) << c.page;
  }
}

TEST(PortStates, ACoveredStateComesBackWithItsChangeNeverOverAWarningOrAnOpenQuestion) {
  Station st;
  platform::FakeChannel* tnc = StartWithFakeTnc(st);
  const std::string longWarning = "Showing BORDERS of all MAPS in MAPLIST.KEL file with ranges of about 64mi.";
  ShowWarning(longWarning);
  st.RunFor(6);
  EXPECT_EQ(text::RTrim(st.Row(24)), longWarning) << "the same state never covers a warning";
  tnc->SetHealthy(false);
  st.Pass();
  EXPECT_EQ(RowEnd(st, 9), "|TNC down") << "a change is shown over its end";

  ShowWarning("Ordering POSITS list");
  EXPECT_EQ(st.Read(24, 1, 20), "Ordering POSITS list");
  EXPECT_EQ(RowEnd(st, 9), "|TNC down") << "a short warning leaves room for the state";

  // Under a menu the change waits for it to close: the menu's Esc is read with the old state shown.
  tnc->SetHealthy(true);
  st.RunFor(3);
  ASSERT_EQ(RowEnd(st, 7), "|TNC OK");
  std::string atEsc;
  st.vb().onKeyRead = [&](const std::string& key) {
    if (key == "M") tnc->SetHealthy(false);  // the link drops as the menu opens
    if (key == "\x1b") atEsc = RowEnd(st, 7);
  };
  st.Key("M");
  st.Key("\x1b", 3);
  st.RunFor(4);
  st.vb().onKeyRead = nullptr;
  EXPECT_EQ(atEsc, "|TNC OK") << "drawn under the menu, held";
  EXPECT_EQ(RowEnd(st, 9), "|TNC down") << "shown once the menu closed";
}

TEST(PortNotice, TakenOffTheQuestionLineOnceThePortWorksAndOnlyThen) {
  struct Case {
    const char* what;
    const char* after;  // a notice shown after the port's, "" none
    bool portBack;
    bool noticeStays;
  } cases[] = {
      {"the port works again", "", true, false},
      {"still down", "", false, true},
      {"another notice came after it", "Config saved", true, false},
  };
  for (const Case& c : cases) {
    Station st;
    platform::FakeChannel* tnc = StartWithFakeTnc(st);
    tnc->SetFault("Input/output error");
    tnc->SetHealthy(false);
    st.Pass();
    const std::string notice = "TNC port fake: Input/output error - tried again every 2 s";
    ASSERT_NE(st.Row(23).find(notice), std::string::npos) << c.what << ": " << st.Row(23);
    if (*c.after) ShowOnQuestionLine(c.after);
    if (c.portBack) tnc->SetHealthy(true);
    st.RunFor(3);
    EXPECT_EQ(st.Row(23).find(notice) != std::string::npos, c.noticeStays) << c.what << ": " << st.Row(23);
    if (*c.after) {
      EXPECT_EQ(text::RTrim(st.Row(23)), std::string(" ") + c.after) << c.what << ": left alone";
    }
  }
}

// A backup with one damaged line (a bulletin record too long), reloaded at start-up.
void StartWithDamagedBackup(Station& st) {
  st.WriteFile("BAKS\\BACKUP.BK",
               "p,ST001     @211403z3901.00N/10401.00W-\r\nb," + std::string(87, 'C') + "\r\n");
  st.Start();
  ASSERT_EQ(G.files.LastSkippedLines, 1);
}

TEST(LostDataNotice, StandsOverTheRedrawsAfterTheLoadUntilAKeyOrSomeSecondsOnScreen) {
  const std::string notice = " BAKS\\BACKUP.BK: 1 damaged line skipped";
  {
    Station st;
    StartWithDamagedBackup(st);
    const double putBack = st.Epoch();
    st.Pass();  // (which waits for the next timer after it)
    EXPECT_EQ(text::RTrim(st.Row(23)), notice) << "put back after the start-up's redraw";
    ASSERT_LT(st.Epoch() - putBack, LostDataNoticeSeconds);
    RedrawMap();
    st.Pass();
    EXPECT_EQ(text::RTrim(st.Row(23)), notice) << "put back after a redraw within the seconds";
    st.RunFor(LostDataNoticeSeconds + 1);
    EXPECT_EQ(text::RTrim(st.Row(23)), notice) << "nothing drew over it";
    RedrawMap();
    st.Pass();
    EXPECT_EQ(st.Row(23).find("damaged"), std::string::npos) << "it stood long enough";
  }
  {
    Station st;
    StartWithDamagedBackup(st);
    st.Pass();
    ASSERT_EQ(text::RTrim(st.Row(23)), notice);
    st.Key("L");
    st.Pass();
    EXPECT_EQ(st.Row(23).find("damaged"), std::string::npos) << "the operator's key: seen";
  }
}

}  // namespace
}  // namespace kelm::testing
