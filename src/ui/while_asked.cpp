// The loop's duties during the operator's waits, the held drawing and what waits for the question
// to close (see while_asked.h).
#include "ui/while_asked.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/screen.h"

namespace kelm {

namespace {

constexpr double NotDue = 86400;  // the duties' answer when they cannot run

LoopDuties gDuties = nullptr;
int gLineScopes = 0, gPageScopes = 0;  // open scopes of each kind
int gHeld = 0;                         // open LoopDutiesHeld scopes
bool gInDuties = false;     // the duties run from a wait for the operator
bool gInLoopSteps = false;  // the main loop runs its own steps
bool gShowDrawing = false;  // this run of the duties draws at once (ShowDutiesDrawing)

using Snapshot = platform::ScreenModel::Snapshot;

// The drawing held: the cells the duties changed under an open question, as they left them.
struct HeldDrawing {
  Snapshot cells;  // only the cells marked in `held` count
  std::array<platform::ScreenModel::RowCells, platform::MaxScreenRows + 1> held;
  // What the operator's side last saw: a row it draws again after the duties drew there (a
  // dialogue's next page, the text typed) makes the row's held cells stale, and they are dropped.
  Snapshot shown;
  bool any = false;
  // Held under a page of its own: the page the duties drew for is not on the screen any more
  // when it closes, and what the operator comes back to is drawn by the page's caller. Dropped.
  bool underPage = false;
  void Forget() {
    for (auto& row : held) row.reset();
    any = underPage = false;
  }
};
HeldDrawing& Held() {
  static HeldDrawing h;
  return h;
}

struct Waiting {
  std::string what;
  std::function<void()> action;
};
std::vector<Waiting>& WaitingActions() {
  static std::vector<Waiting> w;
  return w;
}

// The first row the duties may not draw on at once.
int FirstHeldRow() { return gPageScopes > 0 ? 1 : 2; }

// After a run of the duties: every cell below the live rows that the duties changed is kept aside
// and put back as the operator saw it; so are the print position and colour, the list cursor and
// the map cursor.
void HoldWhatTheDutiesDrew(const Snapshot& before) {
  auto& scr = platform::Screen();
  HeldDrawing& h = Held();
  if (gPageScopes > 0) h.underPage = true;
  if (!h.any) scr.TakeSnapshot(h.cells);  // (sized as the screen is)
  for (int row = FirstHeldRow(); row <= before.rows; ++row) {
    const auto changed = scr.CellsDiffering(before, row);
    if (changed.none()) continue;
    scr.CopyCellsInto(h.cells, row, changed);
    h.held[size_t(row)] |= changed;
    h.any = true;
    scr.PutCells(before, row, changed);
  }
  scr.PutCursor(before);
  scr.TakeSnapshot(h.shown);
}

// Before a run of the duties: the held cells of a row the operator's side has drawn on since are
// stale, and all of them when the screen changed its size.
void DropStaleRows() {
  HeldDrawing& h = Held();
  if (!h.any) return;
  const auto& scr = platform::Screen();
  if (h.shown.rows != scr.VisibleRows() || h.shown.cols != scr.VisibleCols()) {
    const bool underPage = h.underPage;
    h.Forget();
    h.underPage = underPage;
    return;
  }
  for (int row = 1; row <= h.shown.rows; ++row)
    if (h.held[size_t(row)].any() && scr.CellsDiffering(h.shown, row).any()) h.held[size_t(row)].reset();
}

// The outermost question closed: the held cells go on the screen.
void PutHeldDrawing() {
  HeldDrawing& h = Held();
  if (h.any && !h.underPage) {
    auto& scr = platform::Screen();
    for (int row = 1; row <= h.cells.rows; ++row) scr.PutCells(h.cells, row, h.held[size_t(row)]);
  }
  h.Forget();
}

// Runs the duties when they may run; returns the seconds until they are due again.
double RunDuties() {
  if (!gDuties || gInDuties || gInLoopSteps || gHeld > 0) return NotDue;
  const bool holding = OperatorAsked();
  // The screen as the operator's side left it (its storage kept from one run to the next).
  static Snapshot before;
  if (holding) {
    DropStaleRows();
    platform::Screen().TakeSnapshot(before);
  }
  gInDuties = true;
  gShowDrawing = false;
  double next = NotDue;
  try {
    next = gDuties();
  } catch (...) {
    gInDuties = false;
    if (holding && !gShowDrawing) HoldWhatTheDutiesDrew(before);
    throw;
  }
  gInDuties = false;
  if (holding && !gShowDrawing) HoldWhatTheDutiesDrew(before);
  return next;
}

}  // namespace

void SetLoopDuties(LoopDuties duties) { gDuties = duties; }

AskScope::AskScope(Asked what) : what_(what) {
  ++(what == Asked::Page ? gPageScopes : gLineScopes);
}

AskScope::~AskScope() {
  --(what_ == Asked::Page ? gPageScopes : gLineScopes);
  if (!OperatorAsked()) PutHeldDrawing();
}

bool OperatorAsked() { return gLineScopes + gPageScopes > 0; }

bool InLoopDuties() { return gInDuties; }

void WaitForOperator(double seconds) {
  const double due = RunDuties();
  platform::Idle(std::max(0.0, std::min(seconds, due)));
}

void PauseForOperator(double seconds) {
  const double due = RunDuties();
  platform::IdleChannels(std::max(0.0, std::min(seconds, due)));
}

void WhenNotAsked(std::string_view what, std::function<void()> action) {
  if (!OperatorAsked() && !gInDuties) {
    action();
    return;
  }
  auto& w = WaitingActions();
  w.erase(std::remove_if(w.begin(), w.end(), [&](const Waiting& x) { return x.what == what; }), w.end());
  w.push_back({std::string(what), std::move(action)});
}

bool SomethingWaitsForTheOperator() { return !WaitingActions().empty(); }

void RunWhatWaited() {
  if (OperatorAsked() || gInDuties) return;
  // An action may open a question, whose duties may add more: they wait for the next round.
  std::vector<Waiting> now;
  now.swap(WaitingActions());
  for (size_t i = 0; i < now.size(); ++i) {
    try {
      now[i].action();
    } catch (...) {
      // The loop's error handling takes over; the actions after this one still wait.
      auto& w = WaitingActions();
      w.insert(w.begin(), std::make_move_iterator(now.begin() + long(i) + 1), std::make_move_iterator(now.end()));
      throw;
    }
  }
}

LoopDutiesHeld::LoopDutiesHeld() { ++gHeld; }
LoopDutiesHeld::~LoopDutiesHeld() { --gHeld; }

RunningLoopDuties::RunningLoopDuties() : before_(gInLoopSteps) { gInLoopSteps = true; }
RunningLoopDuties::~RunningLoopDuties() { gInLoopSteps = before_; }

void ShowDutiesDrawing() { gShowDrawing = true; }

void ResetWhileAsked() {
  gDuties = nullptr;
  WaitingActions().clear();
  Held().Forget();
}

}  // namespace kelm
