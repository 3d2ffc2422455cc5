// The error handler (see errors.h): reports in the status field, then retry, continue or the fatal
// path. Entered through Guarded() by platform and file operations, and by main loop's catch-all.
#include "core/errors.h"

#include <cstdio>

#include "core/state.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {

using namespace platform;  // the error numbers

namespace {

bool gInHandler = false;  // an error inside the handler itself ends the program

// Clears the inside-handler mark however the handler is left.
struct HandlerScope {
  HandlerScope() { gInHandler = true; }
  ~HandlerScope() { gInHandler = false; }
};

}  // namespace

ErrorAction OnError(int errorNumber) {
  if (gInHandler) {
    // (told on standard error after the terminal is restored, where it stays readable)
    throw QuitProgram{2, "error" + text::NumText(errorNumber) + " while handling an error"};
  }
  HandlerScope scope;
  auto& scr = platform::Screen();
  G.diag.LastErrorCode = errorNumber;
  scr.Locate(1, 61);
  ++G.diag.ErrorCount;

  if (errorNumber == ErrDeviceIo) {
    scr.Print("I/O-glitch-");
    return ErrorAction::Retry;
  }
  if (errorNumber == ErrBufferOverflow) {
    if (!G.set.GpsOn) scr.Print("Comm-buffer-overflow");
    if (G.diag.LastOperation == "TNCcomms") G.diag.LastOperation.clear();
    return ErrorAction::Continue;
  }
  SoundErrorAlert();
  scr.Locate(1, 61);
  switch (errorNumber) {
    case ErrDeviceTimeout:
    case ErrDeviceFault:
    case ErrDeviceFault + 1:
    case ErrOutOfPaper: scr.PrintLine("*DEVICE FAULT* "); return ErrorAction::Continue;
    case ErrFileNotFound: scr.Print(G.diag.FileName + "NotFnd"); return ErrorAction::Continue;
    case ErrBadFileNumber: scr.Print(G.diag.FileName + "-Bad #"); return ErrorAction::Continue;
    case ErrBadFileName: scr.Print(G.diag.FileName + "BadNme"); return ErrorAction::Continue;
    case ErrPastEnd: return ErrorAction::Continue;
    case ErrDiskFull: scr.Print("*DISK FULL* "); return ErrorAction::Continue;
    case ErrFileTooLarge: scr.Print("*FILE TOO BIG* "); return ErrorAction::Continue;
    case ErrReadOnly: scr.Print("*READ-ONLY* "); return ErrorAction::Continue;
    case ErrPathNotFound: scr.PrintLine("ERROR! Check your KELM SUBDIRECTORIES"); return ErrorAction::Continue;
    case ErrSyntax: scr.PrintLine("SYNTAX-error"); break;
    default: break;
  }
  FatalErrorScreen(errorNumber);
}

std::string FailureText(int errorNumber) {
  switch (errorNumber) {
    case ErrDiskFull: return "disk full";
    case ErrFileTooLarge: return "file size limit";
    case ErrReadOnly: return "read-only";
    case ErrFileNotFound: return "not found";
    case ErrPathNotFound: return "no such directory";
    case ErrBadFileName: return "bad file name";
    default: return "error" + text::NumText(errorNumber);
  }
}

bool Guarded(const std::function<int()>& op) {
  for (int attempt = 0;; ++attempt) {
    const int err = op();
    if (err == 0) return true;
    if (attempt >= MaxRetries) {  // a glitch that does not clear is a device fault
      OnError(ErrDeviceFault);
      return false;
    }
    if (OnError(err) != ErrorAction::Retry) return false;
  }
}

}  // namespace kelm
