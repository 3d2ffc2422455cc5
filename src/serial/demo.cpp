// The embedded demo TNC (see demo.h): finding tncsim and the traffic file, starting the simulator
// with its output on a pipe to read the port name, and stopping it at exit.
#include "serial/demo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/posix.h"

namespace kelm {

namespace {

namespace fs = std::filesystem;

constexpr int PortNameWaitMs = 5000;         // how long the simulator may take to name its port
constexpr const char* DemoRate = "0.5";      // monitor lines per second
constexpr const char* DemoDigipeater = "KD0RLY";  // the demo traffic's digipeater, heard repeating us

pid_t gDemoPid = -1;

bool Executable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

std::string FindTncsim() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && Executable(exe.parent_path() / "tncsim")) return (exe.parent_path() / "tncsim").string();
#ifdef KELM_TOOLS_DIR
  if (Executable(fs::path(KELM_TOOLS_DIR) / "tncsim")) return (fs::path(KELM_TOOLS_DIR) / "tncsim").string();
#endif
  return "";
}

std::string FindTraffic() {
  std::error_code ec;
  const std::string inStation = platform::ResolveName("DEMO\\TRAFFIC.TXT");
  if (!inStation.empty() && fs::is_regular_file(inStation, ec)) return inStation;
  const std::string skeleton = platform::FindSkeletonDir();
  if (!skeleton.empty() && fs::is_regular_file(fs::path(skeleton) / "DEMO" / "TRAFFIC.TXT", ec))
    return (fs::path(skeleton) / "DEMO" / "TRAFFIC.TXT").string();
  return "";
}

// The first line the simulator prints, waited for at most PortNameWaitMs.
std::string ReadFirstLine(int fd) {
  std::string line;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, PortNameWaitMs) <= 0) return "";
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return "";
    if (c == '\n') return line;
    line += c;
  }
}

}  // namespace

bool StartDemoTnc(std::string& portNameOut) {
  if (gDemoPid > 0) StopDemoTnc();
  const std::string tncsim = FindTncsim(), traffic = FindTraffic();
  if (tncsim.empty() || traffic.empty()) return false;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  platform::OwnedFd readEnd(fds[0]), writeEnd(fds[1]);

  std::vector<std::string> args = {tncsim, "--play", traffic, "--rate", DemoRate, "--loop", "--quiet",
                                   "--echo-digi", DemoDigipeater};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    ::dup2(writeEnd.Get(), STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  writeEnd.Reset();
  gDemoPid = pid;
  static bool registered = false;
  if (!registered) {
    std::atexit(StopDemoTnc);
    registered = true;
  }
  portNameOut = ReadFirstLine(readEnd.Get());
  if (portNameOut.empty()) {
    StopDemoTnc();
    return false;
  }
  return true;
}

void StopDemoTnc() {
  if (gDemoPid <= 0) return;
  ::kill(gDemoPid, SIGTERM);
  ::waitpid(gDemoPid, nullptr, 0);
  gDemoPid = -1;
}

}  // namespace kelm
