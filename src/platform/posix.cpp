// POSIX services of the real backends (see posix.h).
#include "platform/posix.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/platform.h"

// Puts clocks, timed waits, shell commands and descriptor ownership on top of POSIX calls. The
// timed waits share one pattern: a deadline is fixed once on the steady clock, and the time left
// is worked out again before each poll(), rounded up by PollMillis. A sleep goes on after a
// signal, while a wait for input ends there so the caller can react. RunCommand changes the
// keyboard signal handling of the whole process while its child runs, then puts the earlier
// handling back.
extern char** environ;

namespace kelm::platform {

void OwnedFd::Reset(int fd) {
  // Given the number it already holds, Reset must not close it, or the object would own a closed
  // descriptor.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

namespace {
// Does nothing on purpose: once it returns, the write that went past the limit fails with EFBIG.
void FileSizeSignalSeen(int) {}
}  // namespace

void IgnoreFileSizeSignal() {
  // Caught and passed over rather than ignored: an ignored signal stays ignored in the programs
  // the station starts (the operator's shell, a printer command), a caught one does not.
  struct sigaction sa {};
  sa.sa_handler = FileSizeSignalSeen;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGXFSZ, &sa, nullptr);
}

unsigned long long ProcessId() { return static_cast<unsigned long long>(::getpid()); }

double RealEpochNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int RealLocalOffset(double epoch) {
  // Rounds down, where a plain cast would round toward zero: -0.5 becomes -1, not 0.
  const time_t t = static_cast<time_t>(std::floor(epoch));
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return 0;
  return int(tm.tm_gmtoff);
}

double SteadyNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int PollMillis(double seconds) {
  // Written as a negated test so that NaN also gives 0, along with zero and negative times.
  if (!(seconds > 0)) return 0;
  // One day is 86,400,000 ms, which fits an int; a longer sleep is made up of several polls.
  if (seconds > 86400) seconds = 86400;
  // Rounding up turns 0.0004 s into 1 ms; a 0 here would make the callers' loops spin until the
  // deadline.
  return int(std::ceil(seconds * 1000.0));
}

void SleepSeconds(double seconds) {
  const double until = SteadyNow() + (seconds > 0 ? seconds : 0);
  // poll() with no descriptors is a plain sleep; when a signal cuts it short, the loop sleeps
  // again for what is left.
  for (double left = seconds; left > 0; left = until - SteadyNow()) ::poll(nullptr, 0, PollMillis(left));
}

bool WaitForInput(int fd, double seconds) {
  std::vector<pollfd> fds;
  if (fd >= 0) fds.push_back({fd, POLLIN, 0});
  for (Waitable* w : Waitables())
    if (w->WaitFd() >= 0) fds.push_back({w->WaitFd(), POLLIN, 0});
  const double until = SteadyNow() + (seconds > 0 ? seconds : 0);
  for (;;) {
    const int n = ::poll(fds.data(), fds.size(), PollMillis(until - SteadyNow()));
    if (n <= 0) return false;  // time is up, or a signal came
    bool input = false, fdReady = false;
    // The index moves on only past an entry that is kept, since erase shifts the next one into
    // place i.
    for (size_t i = 0; i < fds.size();) {
      // Tested before the hang-up bits, because a closed pipe can report both while it still holds
      // bytes to read.
      if (fds[i].revents & POLLIN) {
        input = true;
        fdReady = fdReady || fds[i].fd == fd;
        ++i;
      } else if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        fds.erase(fds.begin() + long(i));  // dead: its owner finds out when it next reads
      } else {
        ++i;
      }
    }
    // Input on a Waitable alone also ends the wait, but with false.
    if (input) return fdReady;
    if (SteadyNow() >= until) return false;
  }
}

int RunCommand(const std::string& command) {
  std::string shell = "/bin/sh";
  std::vector<std::string> args;
  if (command.empty()) {
    const char* s = std::getenv("SHELL");
    if (s && *s) shell = s;
    args = {shell};
  } else {
    args = {shell, "-c", command};
  }
  // The pointers lead into the strings of `args`, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // As system() does: the station ignores the keyboard signals while the command runs.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, so SIGINT and SIGQUIT, set to ignore just above,
  // must be put back to default in the child.
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, shell.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);

  int status = -1;
  if (rc == 0) {
    int ws = 0;
    pid_t r;
    do {
      r = ::waitpid(pid, &ws, 0);
    } while (r < 0 && errno == EINTR);
    // A command ended by a signal gives 128 plus its number, as shells do: SIGKILL (9) gives 137.
    if (r == pid) status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return status;
}

std::string FindOnPath(std::string_view program) {
  if (program.empty()) return "";
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (true) {
    const size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    // An empty PATH entry means the current directory: "/bin::/usr/bin" tries /bin, then ".", then
    // /usr/bin.
    if (dir.empty()) dir = ".";
    const std::string full = dir + "/" + std::string(program);
    struct stat st {};
    // The regular-file test is needed because a directory can pass the X_OK check too.
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0)
      return full;
    if (colon == std::string_view::npos) return "";
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace kelm::platform
