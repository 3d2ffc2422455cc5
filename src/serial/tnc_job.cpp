// TNC jobs (see tnc_job.h).
#include "serial/tnc_job.h"

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "platform/platform.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_lines.h"

namespace kelm {

namespace {

constexpr double NoJob = 86400;

}  // namespace

TncJob& TncJob::Write(std::string bytes) {
  Step s;
  s.bytes = std::move(bytes);
  steps_.push_back(std::move(s));
  return *this;
}

TncJob& TncJob::Pace(double seconds) {
  Step s;
  s.kind = Step::Pace;
  s.seconds = seconds;
  steps_.push_back(std::move(s));
  return *this;
}

TncJob& TncJob::Reply(double timeoutSeconds, ReplyAction then) {
  Step s;
  s.kind = Step::Reply;
  s.seconds = timeoutSeconds;
  s.reply = std::move(then);
  steps_.push_back(std::move(s));
  return *this;
}

TncJob& TncJob::Hold(std::function<double()> secondsLeft) {
  Step s;
  s.kind = Step::Hold;
  s.hold = std::move(secondsLeft);
  steps_.push_back(std::move(s));
  return *this;
}

TncJob& TncJob::Then(std::function<void()> action) {
  Step s;
  s.kind = Step::Then;
  s.action = std::move(action);
  steps_.push_back(std::move(s));
  return *this;
}

TncJob& TncJob::SetsPath(std::string path) {
  pathAfter_ = std::move(path);
  return *this;
}

struct TncJobRunner {
  // The path the TNC has once the running jobs and `added` are done.
  static void NotePath(const TncJob& added) {
    if (added.pathAfter_)
      G.ser.PathAfterTncJob = *added.pathAfter_;
    else if (G.ser.Job.Empty())
      G.ser.PathAfterTncJob = G.ser.PathSetInTnc;
  }
  static void Append(TncJob& to, TncJob& from) {
    for (TncJob::Step& s : from.steps_) to.steps_.push_back(std::move(s));
  }
  // `from` goes before the steps of `to` that have not started.
  static void Prepend(TncJob& to, TncJob& from) {
    auto at = to.steps_.begin();
    if (at != to.steps_.end() && at->started) ++at;
    to.steps_.insert(at, std::make_move_iterator(from.steps_.begin()), std::make_move_iterator(from.steps_.end()));
  }
  static void PopFront(TncJob& job) { job.steps_.pop_front(); }
  // `from` goes where the TNC is next in converse mode: before the pause under way at the front,
  // else before the first pause that has not begun (after the dialogue under way), else last.
  static void InsertWhereConversing(TncJob& to, TncJob& from) {
    auto at = to.steps_.begin();
    if (at == to.steps_.end() || at->kind != TncJob::Step::Hold) {
      while (at != to.steps_.end() && (at->kind != TncJob::Step::Hold || at->started)) ++at;
    }
    to.steps_.insert(at, std::make_move_iterator(from.steps_.begin()), std::make_move_iterator(from.steps_.end()));
  }

  // Runs the front step as far as it can go now: 0 when it is done, else the seconds until it
  // should be looked at again.
  static double Advance(TncJob& job) {
    TncJob::Step& s = job.steps_.front();
    const double now = platform::EpochNow();
    if (!s.started) {
      // Every step comes after the gap the last transmission left the TNC (a clock set back
      // does not stretch it past the slowest pace).
      if (double& quiet = G.ser.TncQuietUntil; quiet != 0) {
        if (quiet - now > 60) quiet = now + 60;
        if (quiet - now > WaitResolution) return quiet - now;
        quiet = 0;
      }
      s.started = true;
      s.startedAt = now;
      // Ctrl-C takes the TNC into command mode; a pause (the path switch's wait for the channel)
      // comes while it is in converse mode. (The line reader sorts the heard lines by it.)
      if (s.kind == TncJob::Step::Write && s.bytes.starts_with('\x03')) G.ser.TncInCommandMode = true;
      if (s.kind == TncJob::Step::Hold) G.ser.TncInCommandMode = false;
      if (s.kind == TncJob::Step::Pace) {
        if (s.seconds == 0.05) TncWrite("\r");
        if (!TncChannel()) return 0;
        s.seconds = TncPaceSeconds(s.seconds);
        s.dueAt = now + s.seconds;
      }
    }
    switch (s.kind) {
      case TncJob::Step::Write:
        TncWrite(s.bytes);
        return 0;
      case TncJob::Step::Pace: {
        if (s.dueAt - now > s.seconds) s.dueAt = now + s.seconds;  // the clock was set back
        const double left = s.dueAt - now;
        return left <= WaitResolution ? 0 : left;
      }
      case TncJob::Step::Reply: {
        const double left = s.seconds - std::fabs(now - s.startedAt);
        std::string reply;
        if (!TakeTncReply(left <= WaitResolution, reply)) return left;
        TncJob::ReplyAction then = std::move(s.reply);
        job.steps_.pop_front();
        if (then) {
          TncJob next;
          then(reply, next);
          job.steps_.insert(job.steps_.begin(), std::make_move_iterator(next.steps_.begin()),
                            std::make_move_iterator(next.steps_.end()));
        }
        return -1;  // already taken off
      }
      case TncJob::Step::Hold: {
        const double left = s.hold();
        return left > 0 ? left : 0;
      }
      case TncJob::Step::Then: {
        std::function<void()> action = std::move(s.action);
        job.steps_.pop_front();
        action();
        return -1;
      }
    }
    return 0;
  }
};

void StartTncJob(TncJob job) {
  TncJobRunner::NotePath(job);
  TncJobRunner::Append(G.ser.Job, job);
  TncJobStep();
  if (!TncChannel()) FinishTncJob();  // nothing to wait for
}

void StartTncJobFirst(TncJob job) {
  if (G.ser.Job.Empty()) TncJobRunner::NotePath(job);  // (ahead of others, it sets no later path)
  TncJobRunner::Prepend(G.ser.Job, job);
  TncJobStep();
  if (!TncChannel()) FinishTncJob();
}

bool TncJobRunning() { return !G.ser.Job.Empty(); }

bool DeferBehindTncJob(std::function<void()> action) {
  if (G.ser.InJobStep || G.ser.Job.Empty()) return false;  // (the path after the jobs stays)
  TncJob last;
  last.Then(std::move(action));
  TncJobRunner::Append(G.ser.Job, last);
  return true;
}

bool AnswerDuringTncJob(std::function<void()> action) {
  if (G.ser.InJobStep || G.ser.Job.Empty()) return false;
  TncJob answer;
  answer.Then(std::move(action));
  TncJobRunner::InsertWhereConversing(G.ser.Job, answer);
  return true;
}

double TncJobStep() {
  if (G.ser.InJobStep) return NoJob;
  G.ser.InJobStep = true;
  double wait = NoJob;
  try {
    while (!G.ser.Job.Empty()) {
      const double left = TncJobRunner::Advance(G.ser.Job);
      if (left > 0) {
        wait = left;
        break;
      }
      if (left == 0) TncJobRunner::PopFront(G.ser.Job);
    }
  } catch (...) {
    G.ser.InJobStep = false;
    throw;
  }
  G.ser.InJobStep = false;
  if (G.ser.Job.Empty()) G.ser.TncInCommandMode = false;
  return wait;
}

void FinishTncJob() {
  if (G.ser.InJobStep) return;
  while (TncJobRunning()) {
    const double wait = TncJobStep();
    if (TncJobRunning()) platform::IdleChannels(wait);
  }
}

}  // namespace kelm
