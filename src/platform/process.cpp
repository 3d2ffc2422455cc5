// Child processes and companion programs (see process.h).
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/posix.h"

namespace kelm::platform {

namespace fs = std::filesystem;

// Runs one child at a time with its output on a pipe, and finds the programs to run. Start first
// stops an earlier child, then forks; the parent keeps the read end in out_ and the process id in
// pid_, ReadLine takes lines from out_ against a deadline, and Stop closes the pipe and reaps the
// child. Both members are -1 while nothing runs.
bool ChildProcess::Start(const std::vector<std::string>& args) {
  Stop();
  if (args.empty()) return false;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  OwnedFd readEnd(fds[0]), writeEnd(fds[1]);
  // execv wants writable strings; building them before the fork leaves the child nothing to
  // allocate.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the child ends with the station
    // Had the parent died before prctl took effect, its death signal would never come, so the
    // child checks for that here.
    if (::getppid() != parent) ::_exit(1);
    ::dup2(writeEnd.Get(), STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  pid_ = pid;
  // The parent's write end closes on return; while it stayed open, the reader would never see the
  // end of the output.
  out_ = readEnd.Release();
  return true;
}

std::string ChildProcess::ReadLine(double seconds) {
  std::string line;
  if (out_ < 0) return line;
  const double deadline = SteadyNow() + seconds;
  for (;;) {
    const double left = deadline - SteadyNow();
    if (left <= 0) return "";
    pollfd p{out_, POLLIN, 0};
    const int r = ::poll(&p, 1, PollMillis(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return "";
    // One byte at a time, so nothing after the line end leaves the pipe and the next call starts
    // at the next line.
    char c;
    const ssize_t n = ::read(out_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    if (c == '\n') return line;
    line += c;
  }
}

void ChildProcess::Stop() {
  if (out_ >= 0) {
    ::close(out_);
    out_ = -1;
  }
  // kill() with 0 or -1 would signal a whole group of processes instead of one child.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string ProgramDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? "" : exe.parent_path().string();
}

std::string FindCompanionProgram(const std::string& name) {
  auto executable = [](const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
  };
  // The binary's own directory is tried first, so the environment variable cannot replace a
  // program found there.
  if (const std::string dir = ProgramDir(); !dir.empty() && executable(fs::path(dir) / name))
    return (fs::path(dir) / name).string();
  if (const char* env = std::getenv("KELM_TOOLS_DIR"); env && *env && executable(fs::path(env) / name))
    return (fs::path(env) / name).string();
  return "";
}

}  // namespace kelm::platform
