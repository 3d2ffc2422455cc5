// A TNC job: a short command-mode dialogue (texts to write, pacing waits, replies to read) that the
// main loop advances one due step at a time, so the keyboard, the screen and the feed keep working
// while the TNC takes its time. Whatever else talks to the TNC while a job runs (a write, a read, a
// modem line, closing the port) first finishes the job the old way, waiting in place, so the TNC
// sees its bytes in exactly their order and with their gaps. Called by: the status report and the
// path switch (StartTncJob), a transmission while one runs (DeferBehindTncJob), the main loop
// (TncJobStep), the port layer (FinishTncJob).
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace kelm {

class TncJob {
 public:
  // Writes `bytes` to the TNC.
  TncJob& Write(std::string bytes);
  // The pacing of TncPace(seconds): 0.05 first sends the CR that ends a command.
  TncJob& Pace(double seconds);
  // Reads one reply of the TNC in command mode (up to a CR or its prompt "cmd:", else what came
  // after `timeoutSeconds`) and hands it to `then`, which may add steps to do next to `next`.
  using ReplyAction = std::function<void(const std::string& reply, TncJob& next)>;
  TncJob& Reply(double timeoutSeconds, ReplyAction then = {});
  // Waits while `secondsLeft` returns more than 0 (it is asked again each time the step is due).
  TncJob& Hold(std::function<double()> secondsLeft);
  // Runs `action` at this point of the sequence.
  TncJob& Then(std::function<void()> action);
  // The job leaves the TNC on digipeater path `path` (the path switch, the identity refresh):
  // G.ser.PathAfterTncJob becomes it when the job is started. A job that sets none leaves the path
  // the TNC has once the jobs before it are done.
  TncJob& SetsPath(std::string path);

  bool Empty() const { return steps_.empty(); }

 private:
  friend struct TncJobRunner;
  struct Step {
    enum Kind { Write, Pace, Reply, Hold, Then } kind = Write;
    std::string bytes;
    double seconds = 0;
    ReplyAction reply;
    std::function<double()> hold;
    std::function<void()> action;
    bool started = false;
    double startedAt = 0, dueAt = 0;
  };
  std::deque<Step> steps_;
  std::optional<std::string> pathAfter_;
};

// Starts `job`, after the steps of a job still running (in the order they were started). With no
// TNC port the job runs at once.
void StartTncJob(TncJob job);
// Starts `job` ahead of whatever a running job still has to do (after its step under way): the
// set-up of a TNC that came back goes before the rest of a dialogue and the packets queued behind it.
void StartTncJobFirst(TncJob job);
// While a job runs (and not from one of its own steps), queues `action` as its last step and
// returns true; otherwise returns false and the caller goes on at once. A packet sent while a
// dialogue runs goes out after it, in order, without holding the loop.
bool DeferBehindTncJob(std::function<void()> action);
// While a job runs (and not from one of its own steps), puts `action` (an answer to a packet just
// heard, which selects no path) at the TNC's next moment in converse mode and returns true: ahead
// of the job's pause when that is under way (the pause then counts from the answer), else right
// after the command dialogue under way, before the job's next pause. False when no job runs.
bool AnswerDuringTncJob(std::function<void()> action);
// True while a job has steps left.
bool TncJobRunning();
// Runs every step that is due; returns the seconds until the next one is (a large number when no
// job runs). Called by the main loop on each pass.
double TncJobStep();
// Runs the job to its end, waiting in place for its pacing and replies (without the keyboard).
// Does nothing when no job runs, or when called from a step of the job itself.
void FinishTncJob();

}  // namespace kelm
