// The one error handler. OnError(number) reports the error in the status field and decides: retry
// the failing operation, continue as if it did nothing, or restart the main loop (the fatal path,
// after asking the operator). Platform and file operations run through Guarded(), which applies
// that decision; Restart unwinds to the top of MainLoop as a RestartLoop exception.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/error_numbers.h"

namespace kelm {

enum class ErrorAction { Retry, Continue, Restart };

// Thrown by the fatal path; caught only at the top of MainLoop.
struct RestartLoop {};
// Thrown when the operator answers Q at the fatal prompt; main() ends the process.
struct QuitProgram {
  int status = 1;
  std::string message = "";  // why, told on standard error once the terminal is restored ("" none)
};

// The handler: records the number, prints its text, and returns what the caller must do. The fatal
// path asks the operator and then throws RestartLoop or QuitProgram instead of returning.
ErrorAction OnError(int errorNumber);

// What the handler sets off above it, defined with the station's screens (station/error_screen.cpp).
// The alert of a trapped error that is not retried: "EH" in Morse.
void SoundErrorAlert();
// The fatal path: the diagnostic lines, then ENTER resumes (throws RestartLoop) or Q quits (throws
// QuitProgram).
[[noreturn]] void FatalErrorScreen(int errorNumber);

// The cause of a failed file operation in a few words for a message: "disk full", "read-only",
// "not found", else "error" and the number.
std::string FailureText(int errorNumber);

// Most retries of a failing operation (error 57) before it becomes a device fault.
constexpr int MaxRetries = 5;

// Runs `op` (returning 0 or an error number) under the handler: retries while it asks for a retry
// (at most MaxRetries, then reports device fault 25), and returns false when the operation failed
// and the handler chose to continue.
bool Guarded(const std::function<int()>& op);

}  // namespace kelm
