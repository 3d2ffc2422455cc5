// The screen regions and the operator routines: field widths, doze, questions, menus and waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/harness.h"
#include "ui/prompts.h"

namespace kelm {
namespace {

using testing::Station;

TEST(Regions, FieldsArePaddedAndCut) {
  Station st;
  ShowStatus("Pos: a very long status text");
  // The status field is 20 cells wide, columns 61 to 80, so the text is cut after "sta".
  EXPECT_EQ(st.Read(1, 61, 20), "Pos: a very long sta");
  ShowMessage("hello");
  EXPECT_EQ(st.Read(1, 12, 43), "hello" + std::string(38, ' '));
  // The long note fills the field first, so that the short one after it shows how far the padding
  // reaches.
  ShowNote(std::string(40, 'n'));
  EXPECT_EQ(st.Read(2, 54, 27), std::string(27, 'n'));
  ShowNote("ab");
  EXPECT_EQ(st.Read(2, 54, 27), "ab" + std::string(24, ' ') + "n") << "padded to 26, the 27th cell kept";
  ShowWarning("warn");
  EXPECT_EQ(st.Read(24, 1, 5), "warn ");
  ShowPromptLine(std::string(100, 'p'));
  EXPECT_EQ(st.Row(25), std::string(80, 'p'));
  EXPECT_EQ(st.Read(26, 1, 1), " ") << "nothing spills past the prompt line";
}

TEST(Regions, DozeBlocksTheStatusFieldsButNotNotesAndPrompts) {
  Station st;
  G.scr.ScreenDozing = true;
  ShowStatus("status");
  ShowMessage("message");
  ShowWarning("warning");
  ShowNote("note");
  ShowPromptLine("prompt");
  // The three blocked texts are dropped while the screen dozes; the note and the prompt line are
  // drawn all the same.
  EXPECT_EQ(st.Read(1, 61, 6), "      ");
  EXPECT_EQ(st.Read(1, 12, 7), "       ");
  EXPECT_EQ(st.Read(24, 1, 7), "       ");
  EXPECT_EQ(st.Read(2, 54, 4), "note");
  EXPECT_EQ(st.Read(25, 1, 6), "prompt");
  // Clearing the screen also ends the doze, so the blocked fields can be drawn again afterwards.
  ClearScreen();
  EXPECT_FALSE(G.scr.ScreenDozing);
}

TEST(Regions, FortyThreeRowLayoutMovesTheBottomLines) {
  Station st;
  G.scr.ScreenRows = 43;
  std::string pending;
  // The row positions are worked out here from ScreenRows, so this has to follow a change of it
  // and come before anything is drawn. With 43 rows the prompt, warning and question lines are
  // rows 43, 42 and 41, in place of 25, 24 and 23.
  ComputeScreenRows(pending);
  ShowPromptLine("prompt");
  ShowWarning("warning");
  float n = 0;
  std::string answer = "X";
  AskLine(answer, n, "question");
  EXPECT_EQ(st.Read(43, 1, 6), "prompt");
  EXPECT_EQ(st.Read(42, 1, 7), "warning");
  EXPECT_EQ(st.Read(41, 1, 9), " question");
  EXPECT_EQ(G.scr.ListPageLength, 34);
}

TEST(AskLine, EmptyAnswerKeepsTheCallersNumber) {
  Station st;
  float number = 120;
  std::string answer;
  // Enter alone is a valid answer: the text comes back empty and the number keeps the default the
  // caller put in it.
  st.Type("\r");
  AskLine(answer, number, "Enter Fade time (120 minutes is standard) [");
  EXPECT_EQ(answer, "");
  EXPECT_EQ(number, 120);

  st.Type("45 min\r");
  // A prompt passed as a variable is also an output: it comes back with the text as typed, while
  // the answer is upper-cased and the number is taken from the leading digits. "45 min" gives "45
  // min", "45 MIN" and 45.
  std::string prompt = "Fade";
  AskLine(answer, number, prompt);
  EXPECT_EQ(answer, "45 MIN");
  EXPECT_EQ(prompt, "45 min");
  EXPECT_EQ(number, 45);
  EXPECT_EQ(st.Row(23), std::string(80, ' ')) << "the question line is cleared after the answer";
}

TEST(AskLine, BackspaceEditsAndEscCancelsTheQuestion) {
  Station st;
  float number = 5;
  std::string answer = "old", prompt = "n";
  st.Type("12\b3\r");
  EXPECT_TRUE(AskLine(answer, number, prompt));
  EXPECT_EQ(answer, "13");
  EXPECT_EQ(number, 13);

  // Esc, also after something was typed: no answer, the number and the prompt as they were, the
  // question line cleared, and the keys after it left for what comes next.
  st.Type("42\x1b" "77\r");
  // The answered question above left "13" in the prompt, so it is set again to show that Esc does
  // not touch it.
  prompt = "n";
  EXPECT_FALSE(AskLine(answer, number, prompt));
  EXPECT_EQ(answer, "");
  EXPECT_EQ(number, 13);
  EXPECT_EQ(prompt, "n");
  EXPECT_EQ(st.Row(23), std::string(80, ' '));
  // The 77 typed behind the Esc is still queued and answers this question, which shows that Esc
  // discards only what was typed before it.
  EXPECT_EQ(AskNumber("m", number), std::optional<std::string>("77"));
  EXPECT_EQ(number, 77);
  st.Type("\x1b");
  // Esc gives nullopt, which a caller can tell from a typed answer; the number stays at its last
  // value.
  EXPECT_EQ(AskNumber("m", number), std::nullopt);
  EXPECT_EQ(number, 77);
}

// The terminal's own cursor (the caret) shows only while an answer is typed, where it goes on;
// a one-key menu and the pages never show it.
TEST(AskLine, TheCaretStandsWhereTheAnswerIsTypedAndGoesWithIt) {
  Station st;
  std::vector<std::string> seen;
  // The hook notes the caret as each key is read, before that key has changed the line. So "a",
  // "b" and Enter see columns 8, 9 and 10; "-" stands for a hidden caret.
  st.vb().onKeyRead = [&](const std::string&) {
    const auto& scr = platform::Screen();
    seen.push_back(scr.CaretShown() ? std::to_string(scr.CaretRow()) + "," + std::to_string(scr.CaretCol()) : "-");
  };
  float number = 0;
  std::string answer;
  st.Type("ab\r");
  AskLine(answer, number, "Call");  // " Call? " then the answer from column 8
  EXPECT_EQ(seen, (std::vector<std::string>{"23,8", "23,9", "23,10"}));
  EXPECT_FALSE(platform::Screen().CaretShown()) << "no caret once the answer is given";
  seen.clear();
  st.Key("x", 1);
  std::string key;
  AskKey(key, "MENU");
  EXPECT_EQ(seen, (std::vector<std::string>{"-"}));
  // The hook refers to `seen`, which is declared after the station and so is destroyed before it;
  // it is removed while both still exist.
  st.vb().onKeyRead = nullptr;
}

TEST(AskKey, MenuTimesOutAfterThirtySeconds) {
  Station st;
  const double start = st.Epoch();
  std::string key = "unchanged";
  AskKey(key, "XMT:  All, Bulletins");
  // A timeout overwrites the caller's old key with an empty one, so a stale key cannot be taken
  // for a choice.
  EXPECT_EQ(key, "");
  EXPECT_GE(st.Epoch() - start, 30.0);
  EXPECT_LT(st.Epoch() - start, 31.0);
  EXPECT_EQ(st.Row(25), std::string(80, ' '));
}

TEST(AskKey, KeyIsUpperCasedAndEnterIsEmpty) {
  Station st;
  std::string key;
  st.Key("x", 5);
  AskKey(key, "H");
  EXPECT_EQ(key, "X");
  // The upper-cased key is also kept in the shared state, where it can be read after the menu has
  // closed.
  EXPECT_EQ(G.keys.LastCommandKey, "X");
  st.Key("\r", 1);
  WaitKey(key);
  EXPECT_EQ(key, "");
}

TEST(AskKey, ShowsTheMenuWhileWaiting) {
  Station st;
  st.Key("a", 1);
  std::string key;
  ShowPromptLine("");
  // The prompt is on screen while waiting; after the key it is cleared.
  AskKey(key, "H");
  EXPECT_EQ(key, "A");
  EXPECT_EQ(st.Row(25), std::string(80, ' '));
}

TEST(WaitSeconds, WaitsWithoutSpinning) {
  Station st;
  const double start = st.Epoch();
  // The count is taken before the wait so that only the calls made during it are judged. Fewer
  // than 5 for 2.5 s means each idle call covers 0.625 s or more on average; a loop polling in
  // short steps would exceed that.
  const int calls = st.vb().idleCalls;
  WaitSeconds(2.5);
  EXPECT_GE(st.Epoch() - start, 2.5);
  EXPECT_LT(st.vb().idleCalls - calls, 5);
}

TEST(PrintAtVirtual, OnlyInsideTheScreen) {
  Station st;
  // Coordinates are x then y with 8 units to a cell, and the division is cut to a whole number:
  // 640, 200 is column 80, row 25, the last cell. 652 / 8 = 81.5 gives column 81, just outside.
  PrintAtVirtual("A", 8, 8);
  EXPECT_EQ(st.Read(1, 1, 1), "A");
  PrintAtVirtual("B", 640, 200);
  EXPECT_EQ(st.Read(25, 80, 1), "B");
  PrintAtVirtual("C", 3, 8);  // column 0
  PrintAtVirtual("D", 652, 8);  // column 81
  PrintAtVirtual("E", 8, 212);  // row 26
  EXPECT_EQ(st.Dump().find_first_of("CDE"), std::string::npos);
}

TEST(EchoPacketLine, JunkFilterHidesControlCharacters) {
  Station st;
  EchoPacketLine("N0CALL>KELM:ok", 3);
  EXPECT_EQ(st.Read(25, 3, 14), "N0CALL>KELM:ok");
  // With the filter on, one control character is enough to replace the whole packet by the notice.
  G.set.JunkFilterOn = true;
  EchoPacketLine(std::string("N0CALL>KELM:\x1b[2J"), 3);
  EXPECT_EQ(st.Read(25, 3, 42), "Embedded Ctrl-Chars.  Packet not displayed");
  // In VIEW mode the echo draws nothing, so the start of the earlier notice is still on the row.
  G.scr.DisplayMode = "VIEW";
  EchoPacketLine("other", 3);
  EXPECT_EQ(st.Read(25, 3, 5), "Embed");
  EXPECT_EQ(st.Read(25, 3 + 77, 1), " ");
}

TEST(StatusLines, SetupAndOperatingLinesFollowTheSettings) {
  Station st;
  G.set.TncPortOn = true;
  G.set.TransmitOn = true;
  G.set.TncType = 3;
  G.set.LockOn = true;
  G.set.BeepsOff = true;
  G.set.UnprotoPath = " VIA RELAY,WIDE";
  // One call draws both rows, so the settings have to be in place before it. The offsets below
  // count from 0 while screen columns count from 1: substr(5, 6) is columns 6 to 11.
  DrawSetupStatus();
  const std::string setup = st.Row(23), oper = st.Row(24);
  EXPECT_EQ(setup.substr(0, 5), "     ");
  EXPECT_EQ(setup.substr(5, 6), "|STRTS") << setup;  // street output on, upper-cased
  EXPECT_EQ(setup.substr(11, 10), "| LOCKED  ");
  EXPECT_EQ(setup.substr(21, 4), "| 20");
  EXPECT_NE(setup.find("| 30/540|beep|MYA RELAY"), std::string::npos) << setup;
  EXPECT_EQ(oper.substr(0, 5), " XMT ");
  // The path is stored with a leading blank, but here it follows the bar directly.
  EXPECT_NE(oper.find("|   VHF |FADE|VIA RELAY,WIDE"), std::string::npos) << oper;
}

TEST(TitleScreen, ShowsNameAndWarning) {
  Station st;
  ShowTitleScreen();
  EXPECT_EQ(st.Read(15, 36, 7), "K E L M");
  // 58 characters from column 12 end at column 69, which leaves 11 blank cells on either side.
  EXPECT_EQ(st.Read(13, 12, 58), "*** WARNING!   NOT TO BE USED AS AN AID TO NAVIGATION! ***");
}

}  // namespace
}  // namespace kelm
