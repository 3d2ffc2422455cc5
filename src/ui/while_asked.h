// While the operator is asked something, the station goes on listening. Every wait for the operator
// (a question, a menu, a page, the viewer, a chart, the replay, WaitKey, AskKey and WaitSeconds) runs
// the main loop's duties through one hook the loop registers: the TNC, aux and feed lines are read,
// decoded and filed, messages acknowledged, the scheduler and the housekeeping tick run, the port
// states kept. Two guards go with it:
// - Held drawing. What the duties draw over what the operator looks at is held and put on the screen
//   when the question closes: everything below the top row while a question or menu is open (the
//   question's row, the menu line, the text being typed and the page under it), the whole screen
//   while a page of its own is (a viewer, a chart, the replay), whose held drawing is dropped when it
//   closes (it was meant for the page under it, which the page's caller draws again). The top row
//   (the message and status fields, the clock and the countdowns) is drawn at once under a question.
// - No re-entry. Nothing the duties run may open a question, a menu, a page or the terminal while
//   one is open: such a step is handed to WhenNotAsked and runs once the main loop takes its next key.
//   A question asked from inside the duties is answered at once as cancelled.
// Called by: the prompt routines (ui/prompts.cpp) and every page with a key loop of its own; the hook
// is set by the main loop (station/mainloop.cpp), which also runs what waited (RunWhatWaited).
#pragma once

#include <functional>
#include <string_view>

namespace kelm {

// The loop's duties once; returns the seconds until they are due again (0 when work is waiting).
using LoopDuties = double (*)();
void SetLoopDuties(LoopDuties duties);

// What an open question leaves to the duties' drawing.
enum class Asked {
  Line,  // a question, a menu or a notice: the top row is drawn at once, the rows below it held
  Page,  // a page of its own on the whole screen: every row held
};

// Open while the operator is asked something; scopes nest. When the outermost one closes, the
// drawing held meanwhile goes on the screen.
class AskScope {
 public:
  explicit AskScope(Asked what = Asked::Line);
  ~AskScope();
  AskScope(const AskScope&) = delete;
  AskScope& operator=(const AskScope&) = delete;

 private:
  Asked what_;
};

// True while a question, menu, page or pause waits for the operator.
bool OperatorAsked();
// True while the duties run from a wait for the operator.
bool InLoopDuties();

// Runs the duties, then waits for a key or a port up to `seconds` (at most until the duties are due
// again). Within the duties, or while they are held, only waits.
void WaitForOperator(double seconds);
// The same, but a key does not end the wait early (a pause that keys typed ahead must not cut short).
void PauseForOperator(double seconds);

// Runs `action` once no question is open: at once when none is (and not from inside the duties),
// else when the main loop runs what waited. A later action of the same `what` replaces an earlier
// one still waiting (the message page asked for by three messages opens once).
void WhenNotAsked(std::string_view what, std::function<void()> action);
// True while an action waits for the question to close.
bool SomethingWaitsForTheOperator();
// Runs the actions that waited, in their order (the main loop, when no question is open).
void RunWhatWaited();

// While one of these is open the duties do not run from the waits: a dialogue with the TNC in
// command mode, where a packet or a line read by the duties would go into the dialogue.
class LoopDutiesHeld {
 public:
  LoopDutiesHeld();
  ~LoopDutiesHeld();
  LoopDutiesHeld(const LoopDutiesHeld&) = delete;
  LoopDutiesHeld& operator=(const LoopDutiesHeld&) = delete;
};

// Open while the main loop runs its own steps (the loop sets one around them): a wait inside them
// runs no duties of its own (no step runs inside another). What they open, they open at once.
class RunningLoopDuties {
 public:
  RunningLoopDuties();
  ~RunningLoopDuties();
  RunningLoopDuties(const RunningLoopDuties&) = delete;
  RunningLoopDuties& operator=(const RunningLoopDuties&) = delete;

 private:
  bool before_;
};

// A fresh station (ResetStation): no duties registered, nothing held, nothing waiting.
void ResetWhileAsked();

// What the duties draw from here to their end stays on the screen (the fatal error screen, which
// the operator must see and answer).
void ShowDutiesDrawing();

}  // namespace kelm
