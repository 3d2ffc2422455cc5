// Digipeater paths (see paths.h).
#include "transmit/paths.h"

#include <algorithm>
#include <cmath>

#include "core/setting_table.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "serial/tnc_job.h"
#include "serial/tnc_lines.h"
#include "text/text.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"
#include "ui/morse.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;
using text::NumText;
using text::Pad;
using text::RTrim;
using text::UCase;

namespace {

// The answer upper-cased, "" when empty or cancelled with Esc (`cancelled` then tells which).
std::string AskUpper(std::string_view prompt, float& number, bool* cancelled = nullptr) {
  std::string answer;
  const bool answered = AskLine(answer, number, prompt);
  if (cancelled) *cancelled = !answered;
  return answer;
}
std::string AskUpper(std::string_view prompt) {
  float unused = 0;
  return AskUpper(prompt, unused);
}

// The path of a slot: the text from its 3rd character, trailing blanks removed.
std::string SlotPath(const std::string& slot) {
  // The blank before VIA stays in the result: "XY VIA RELAY" gives " VIA RELAY". SwitchTncPath
  // appends the path directly to DestCommand with no separator of its own, and PathWarnings and
  // BandsMenu count columns from that blank.
  return RTrim(Mid(slot, 3));
}
std::string SlotName(const std::string& slot) {
  return Left(slot, 2);
}

// The slot holding the two-letter name, 0 none.
int FindSlot(std::string_view name) {
  // A free slot holds the single text "*", so such names must not match. Longer texts are cut to
  // two characters: "RELAY" finds the slot named "RE".
  if (name.size() < 2 || name.substr(0, 1) == "*") return 0;
  // Slots count from 1, which leaves 0 free to mean no match; with duplicate names the lowest slot
  // wins.
  for (int i = 1; i <= DigiPathSlotCount; ++i)
    if (SlotName(G.set.DigiPathSlots[size_t(i)]) == name.substr(0, 2)) return i;
  return 0;
}

// Sets the TNC's UNPROTO path to G.tx.PathForThisFrame in command mode, then back to converse, not
// before 5 s after the last transmission. The dialogue runs as a TNC job, after one still running,
// so keys and heard lines are answered meanwhile (the frame sent next goes out after it).
void SwitchTncPath() {
  const std::string path = G.tx.PathForThisFrame;
  TncJob job;
  // The pause counts from the last frame, whose time is known only once the steps before this
  // one have run (a frame queued behind a running job): it must leave the TNC on its own path
  // before the path changes. An answer sent meanwhile (an acknowledgement goes out at once, in the
  // pause) does not lengthen it: it chose no path, so it may leave on either, and a message every
  // few seconds would otherwise keep the switch, and every frame behind it, waiting for ever.
  // With no TNC there is nothing to pause for.
  job.Hold([] {
    const double left = TncChannel() ? 5.01 - double(SecondsSince(G.ser.LastPathFrameTime)) : 0;
    if (left > 0) ShowMessage("Pause, changing DIGI ");
    return left;
  });
  job.Then([] { ShowMessage(""); });
  job.Write("\x03").Pace(0.1);  // command mode
  job.Write(G.ser.DestCommand + path).Pace(0.05).Pace(0.005 * double(path.size()));
  job.Write("conv").Pace(0.05);
  job.Then([path] { G.ser.PathSetInTnc = path; });
  job.Pace(0.1);
  // What the TNC said to the commands is dropped. The packets it heard while the switch waited
  // for its turn are kept for the receive step (dropping all that waited lost up to 5 s of the
  // channel at every switch, and the gateway switches twice for every packet it sends).
  job.Pace(0.02).Then([] { DropTncReplies(); });
  job.SetsPath(path);
  StartTncJob(std::move(job));
}

void PrintWarning(std::initializer_list<const char*> lines) {
  int row = 7;
  for (const char* l : lines) platform::Screen().PrintAt(row++, 17, l);
  PlayMorse("?");
}

}  // namespace

// Entry 0 is the default path itself and stays out of the sum: alternates of 20 and 10 leave 70.
float DefaultPathPercent() {
  float sum = 0;
  for (int i = 1; i < AltPathCount; ++i) sum += G.set.AltPaths[size_t(i)].percent;
  return 100 - sum;
}

void SelectPath(int mode) {
  if (mode != 0) {
    // Every alternate draws; the last winner whose name is in the table is used. The TNC is
    // switched once, for the path that won.
    G.tx.PathForThisFrame = G.set.UnprotoPath;
    for (int i = 1; i < AltPathCount; ++i) {
      const AltPath& alt = G.set.AltPaths[size_t(i)];
      const double r = platform::Rnd();
      if (r > 1 - alt.percent / 100.0) {
        if (const int slot = FindSlot(alt.name))
          G.tx.PathForThisFrame = SlotPath(G.set.DigiPathSlots[size_t(slot)]);
      }
    }
  }
  // The path the TNC has once a dialogue still running is done.
  const std::string& tncPath = TncJobRunning() ? G.ser.PathAfterTncJob : G.ser.PathSetInTnc;
  if (G.tx.PathForThisFrame != tncPath) SwitchTncPath();
  if (!G.scr.ScreenDozing) DrawOperStatus();
}

bool UseNamedPath(std::string_view text) {
  const int slot = FindSlot(text);
  if (slot == 0) return false;
  G.tx.PathForThisFrame = SlotPath(G.set.DigiPathSlots[size_t(slot)]);
  // Mode 0 is needed here, because any other mode would replace the named path with the default or
  // a drawn alternate.
  SelectPath(0);
  return true;
}

void ShowPathList() {
  ClearScreen();
  auto& scr = platform::Screen();
  scr.PrintAt(2, 3, " DIGIPEATER PATHS SAVED ");
  scr.PrintAt(2, 58, " AltPATH Usage (%) ");
  // The stored default share is brought up to date first, since the loop below prints it like any
  // alternate's, beside the slot named in entry 0.
  G.set.AltPaths[0].percent = DefaultPathPercent();
  for (int i = 1; i <= DigiPathSlotCount; ++i) {
    const std::string& slot = G.set.DigiPathSlots[size_t(i)];
    std::string line = Pad(slot, 64);
    for (int j = 0; j < AltPathCount; ++j) {
      const AltPath& alt = G.set.AltPaths[size_t(j)];
      // The test for an empty name keeps unused alternates from matching a slot whose text is
      // empty.
      if (!alt.name.empty() && alt.name == SlotName(slot)) line += text::NumPrint(alt.percent);
    }
    scr.PrintAt(3 + i, 1, Left(line, 80));
  }
}

void DigipathMenu() {
  auto& s = G.set;
  std::string prompt = "Enter/List/Save/Del/Alt,";
  for (int i = 1; i <= DigiPathSlotCount; ++i)
    prompt += std::string(i > 1 ? "," : "") + " " + SlotName(s.DigiPathSlots[size_t(i)]);
  const std::string answer = AskUpper(prompt);
  if (answer.empty()) return;
  if (answer == "D") {
    ShowPathList();
    const std::string name = AskUpper(" Delete which TWO letter path name?");
    if (name.size() >= 2)
      for (int i = 1; i <= DigiPathSlotCount; ++i)
        if (SlotName(s.DigiPathSlots[size_t(i)]) == Left(name, 2)) s.DigiPathSlots[size_t(i)] = "*";
  } else if (answer == "S") {
    ShowPathList();
    ShowWarning(" Enter TWO letter path NAME followed by  VIA  and then DIGI LIST (with commas)");
    const std::string entry = AskUpper("Path NAME, VIA and DIGIs");
    if (entry.size() > 4) {
      int slot = FindSlot(entry);
      for (int i = DigiPathSlotCount; slot == 0 && i >= 1; --i)
        if (s.DigiPathSlots[size_t(i)] == "*") slot = i;
      if (slot == 0) slot = DigiPathSlotCount;
      s.DigiPathSlots[size_t(slot)] = Left(entry, 64);
    }
  } else if (answer == "L") {
    ShowPathList();
    G.scr.DisplayMode = "DIGI";
  } else if (answer == "A") {
    ShowPathList();
    const auto before = s.AltPaths;
    bool cancelled = false;
    float unused = 0;
    for (int i = 1; i < AltPathCount; ++i) {
      const std::string name =
          AskUpper("Enter up to 3 two character Alt paths (Hit ENTER when done)", unused, &cancelled);
      if (cancelled) break;
      if (name.empty()) {
        for (int j = i; j < AltPathCount; ++j) s.AltPaths[size_t(j)] = AltPath{};
        break;
      }
      AltPath& alt = s.AltPaths[size_t(i)];
      alt.name = Left(name, 2);
      float pct = alt.percent;
      AskUpper("Enter PERCENTAGE for " + alt.name + " Path", pct, &cancelled);
      if (cancelled) break;
      alt.percent = std::clamp(pct, 0.0f, 50.0f);
    }
    if (cancelled) {  // Esc: the alternate paths as they were
      s.AltPaths = before;
      return;
    }
    s.AltPaths[0].percent = DefaultPathPercent();
  } else if (answer == "E") {
    EnterNewPath();
  } else if (UseNamedPath(answer)) {
    s.AltPaths[0].name = Left(answer, 2);
    s.UnprotoPath = G.tx.PathForThisFrame;  // the path the switch gives the TNC (it may still run)
  } else {
    ShowWarning("NO Digipath saved under that name.  Use OPS-DIGI-S to save a Digipath.");
  }
}

// The TNC must already be in command mode, which EnterNewPath sees to. Older input is flushed
// first so that it is not mistaken for the reply.
void ReadTncPath() {
  FlushTncInput();
  TncWrite("UN ");
  TncPace(0.05);
  // The TNC echoes the command and may print its prompt first: the reply is the first line of
  // 8 characters or more.
  std::string reply = TncReadLine(1);
  for (int tries = 0; tries < 3 && reply.size() < 8; ++tries) reply = TncReadLine(1);
  // Starting one character before VIA keeps the leading blank. In "Unproto: TEST VIA RELAY" VIA is
  // at 15, b is 14 and the path becomes " VIA RELAY". Without VIA b is -1, which fails the range
  // test and leaves the default path empty.
  const int via = InStr(7, UCase(reply), "VIA");
  const int b = via - 1;
  G.set.UnprotoPath = (b > 11 && b < 21) ? RTrim(Mid(reply, b)) : std::string();
}

void EnterNewPath() {
  // The operator's dialogue with the TNC in command mode: the loop's duties wait until it is over
  // (a packet or a heard line read meanwhile would go into it).
  LoopDutiesHeld tncDialogue;
  EnterCommandMode();
  DrawSetupStatus();
  ReadTncPath();
  ShowMessage(" Current digipeater path is" + G.set.UnprotoPath);
  const std::string answer = AskUpper("Enter a new path, or NONE");
  if (answer == "NONE" || G.set.MscatterOn)
    SendCommand(G.ser.DestCommand);
  else if (!answer.empty())
    SendCommand(G.ser.DestCommand + " VIA " + answer);
  WaitSeconds(0.2 + 0.003 * double(answer.size()));
  ReadTncPath();
  G.ser.PathSetInTnc = G.set.UnprotoPath;
  WaitSeconds(0.02);
  SendCommand("conv");
  DrawSetupStatus();
  FlushTncInput();
}

void PathWarnings(const std::string& path) {
  if (G.scr.ScreenDozing) return;
  // (No pause before the warnings: a pause here held the keyboard and the receive path on every
  // transmission, and the TNC needs none.)
  const int e = InStr(path, "ECHO"), g = InStr(path, "GATE,");
  if (G.set.HfMode) {
    if (e > 0)
      PrintWarning({" You have ECHO in your HF path!  Every packet from ",
                    " your station  will be  REPEATED by  ALL  stations ",
                    " Nationwide!   This is BAD!    PLEASE RE-CONSIDER! "});
    else if (g > 9)
      PrintWarning({" Do you really need to digipeat on HF?.  This cuts ",
                    " this very  precious  channel  capacity  in  HALF! "});
  } else if ((g > 22 && G.set.DualBandTnc != 0) || (g > 9 && G.set.DualBandTnc == 0)) {
    PrintWarning({" You have GATE in your VHF path!  This is bad!  HF ",
                  " is 4 times slower and there are 200 TIMES more of ",
                  " YOU. This will totally kill the HF net nationwide "});
  }
}

void BandsMenu() {
  auto& s = G.set;
  std::string key;
  AskKey(key, "BANDS:  2PORT,  HF,  VHF");
  bool changed = false;
  // A VHF path that begins with a local hop (RELAY, or today's WIDE1-1) is no path for HF; a VHF
  // station without a path gets today's default one (RELAY is not repeated by most digipeaters).
  if (key == "H") {
    s.HfMode = true;
    if (Mid(s.UnprotoPath, 6, 5) == "RELAY" || Mid(s.UnprotoPath, 6, 7) == "WIDE1-1") {
      s.UnprotoPath.clear();
      changed = true;
    }
  } else if (key == "V") {
    s.HfMode = false;
    if (s.UnprotoPath.empty()) {
      s.UnprotoPath = DefaultDigiPath;
      changed = true;
    }
  } else if (key == "2") {
    s.TwoPortMode = !s.TwoPortMode;
    return;
  } else {
    return;
  }
  if (s.DualBandTnc != 0 || s.TncType == -1 || changed) {
    G.ser.PathSetInTnc = s.UnprotoPath;
    InitTnc(1);
  }
}

}  // namespace kelm
