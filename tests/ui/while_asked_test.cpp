// The loop's duties during the operator's waits, on the virtual clock with a duties hook of the
// test's own: they run while a question waits and never inside themselves or a held dialogue;
// what they draw under a question is held (the top row excepted) and drawn when it closes, dropped
// when the operator's side drew the row again or when a page of its own closes; what would open
// something waits for the question; a question asked from inside them is cancelled.
#include "ui/while_asked.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {
namespace {

using testing::Station;

// What the test's duties do on each run.
struct Duties {
  static inline int runs = 0;
  static inline std::vector<std::string> log;
  static inline std::function<void()> each;
  static double Run() {
    ++runs;
    if (each) each();
    return 0.5;
  }
};

struct WhileAsked : ::testing::Test {
  Station st;
  void SetUp() override {
    Duties::runs = 0;
    Duties::log.clear();
    Duties::each = nullptr;
    SetLoopDuties(&Duties::Run);
  }
  void TearDown() override { Duties::each = nullptr; }
  std::string Row(int r) { return text::RTrim(st.Row(r)); }
};

TEST_F(WhileAsked, TheDutiesRunWhileAQuestionWaitsButNeverInsideThemselvesOrAHeldDialogue) {
  Duties::each = [] {
    std::string key;
    WaitKey(key);  // a wait from inside the duties: no duties of its own, and no key taken
    Duties::log.push_back(key);
  };
  st.Key("A", 3);
  std::string key;
  WaitKey(key);
  EXPECT_EQ(key, "A");
  EXPECT_GE(Duties::runs, 6) << "every half second while the key was awaited";
  EXPECT_EQ(Duties::log, std::vector<std::string>(size_t(Duties::runs), "")) << "the key is the question's";

  Duties::runs = 0;
  st.Key("B", 3);
  {
    LoopDutiesHeld tncDialogue;
    WaitKey(key);
  }
  EXPECT_EQ(key, "B");
  EXPECT_EQ(Duties::runs, 0);
}

TEST_F(WhileAsked, UnderAQuestionTheTopRowIsDrawnAtOnceAndTheRestWhenItCloses) {
  auto& scr = platform::Screen();
  scr.PrintAt(5, 1, "the page under the question");
  Duties::each = [&] {
    scr.PrintAt(1, 61, "ToGo:S 5 P12");
    scr.PrintAt(5, 1, text::Pad("a station heard", 80));
    scr.PrintAt(25, 1, "N0CALL>KELM:>echo");
    scr.Locate(25, 18);
  };
  std::vector<std::string> seen;
  st.vb().onKeyRead = [&](const std::string&) {
    seen = {Row(1), Row(5), Row(25)};
    seen.push_back(std::to_string(scr.CursorRow()) + "," + std::to_string(scr.CursorCol()));
  };
  st.Key("X", 2);
  std::string key;
  AskKey(key, "MENU:  One, Two");
  EXPECT_EQ(key, "X");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], text::Space(60) + "ToGo:S 5 P12") << "the top row is drawn at once";
  EXPECT_EQ(seen[1], "the page under the question") << "held";
  EXPECT_EQ(seen[2], " MENU:  One, Two ? _") << "the menu line is the operator's";
  EXPECT_NE(seen[3], "25,18") << "the cursor stays where the question put it";
  // Closed: what the duties drew is on the screen, and only that (the menu the echo was drawn over
  // while it was held does not come back with it).
  EXPECT_EQ(Row(5), "a station heard");
  EXPECT_EQ(Row(25), "N0CALL>KELM:>echo");
}

TEST_F(WhileAsked, AHeldRowTheOperatorsSideDrewAgainIsDropped) {
  auto& scr = platform::Screen();
  Duties::each = [&] { scr.PrintAt(10, 1, "list line of old"); };
  st.Key("A", 1);
  st.Key("B", 2);
  {
    AskScope dialogue;  // one dialogue, two menus: its own page is drawn between them
    std::string key;
    AskKey(key, "FIRST");
    Duties::each = nullptr;
    scr.PrintAt(10, 1, "the dialogue's own page");
    AskKey(key, "SECOND");
  }
  EXPECT_EQ(Row(10), "the dialogue's own page");
}

TEST_F(WhileAsked, APageOfItsOwnHoldsEveryRowAndDropsWhatWasHeldWhenItCloses) {
  auto& scr = platform::Screen();
  scr.PrintAt(1, 1, "first line of a help text");
  Duties::each = [&] {
    scr.PrintAt(1, 56, "1405 ToGo:S 5");
    scr.PrintAt(7, 1, "a positions-page line");
  };
  std::string top;
  st.vb().onKeyRead = [&](const std::string&) { top = Row(1); };
  st.Key("Q", 2);
  {
    AskScope page(Asked::Page);
    std::string key;
    WaitKey(key);
  }
  EXPECT_EQ(top, "first line of a help text");
  EXPECT_EQ(Row(1), "first line of a help text");
  EXPECT_EQ(Row(7), "") << "drawn for the page under the viewer, which its caller draws again";
}

TEST_F(WhileAsked, WhatWouldOpenSomethingWaitsForTheQuestionAndRunsOnceInItsOrder) {
  Duties::each = [] {
    WhenNotAsked("message page", [] { Duties::log.push_back("page"); });
    WhenNotAsked("terminal", [] { Duties::log.push_back("terminal"); });
  };
  st.Key("A", 2);
  std::string key;
  WaitKey(key);
  EXPECT_TRUE(Duties::log.empty());
  EXPECT_TRUE(SomethingWaitsForTheOperator());
  RunWhatWaited();
  EXPECT_EQ(Duties::log, (std::vector<std::string>{"page", "terminal"}));
  EXPECT_FALSE(SomethingWaitsForTheOperator());
  // With nothing open it runs at once.
  WhenNotAsked("message page", [] { Duties::log.push_back("at once"); });
  EXPECT_EQ(Duties::log.back(), "at once");
}

TEST_F(WhileAsked, AQuestionFromInsideTheDutiesIsCancelledAndANoticeIsOnlyDrawn) {
  std::vector<std::string> answers;
  Duties::each = [&] {
    std::string answer = "typed before";
    float number = 0;
    answers.push_back(AskLine(answer, number, "Inner question") ? "answered" : "cancelled:" + answer);
    std::string key = "?";
    AskKey(key, "Inner menu");
    answers.push_back("menu:" + key);
  };
  st.Key("Z", 0.2);
  std::string key;
  WaitKey(key);
  EXPECT_EQ(key, "Z");
  ASSERT_GE(answers.size(), 2u);
  EXPECT_EQ(answers[0], "cancelled:");
  EXPECT_EQ(answers[1], "menu:");
}

}  // namespace
}  // namespace kelm
