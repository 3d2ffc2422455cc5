// The real station binary on a pseudo-terminal of 80 x 25, for the benchmarks that time what an
// operator feels: a fresh temporary station directory, the child started with the given options,
// and both cleaned up at the end.
#pragma once

#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelm::bench {

// A new temporary directory for a station.
inline std::string MakeStationDir() {
  char tmpl[] = "/tmp/kelm-bench-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  return dir ? dir : "";
}

// A new station directory with the test configuration, its TNC port set to `port` and switched on.
inline std::string StationWithTnc(const std::string& port) {
  const std::string dir = MakeStationDir();
  std::ifstream in(std::string(KELM_SOURCE_DATA_DIR) + "/../tests/data/CFIG821.KEL", std::ios::binary);
  std::ofstream out(dir + "/CFIG821.KEL", std::ios::binary);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (n == 4) line = "\"" + port + "\",\"TNC\"\r";
    if (n == 6 && line.rfind("0,", 0) == 0) line = "-1," + line.substr(2);
    out << line << "\n";
  }
  return dir;
}

// Starts the kelm binary next to the benchmark (or $KELM_BENCH_BINARY) on a new pseudo-terminal
// with `--dir dir` and `extra` options; `fd` becomes the terminal's master side. Returns the child's pid.
inline pid_t StartStationOnPty(const std::string& dir, const std::vector<std::string>& extra, int& fd) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    // $KELM_BENCH_BINARY names another build of the station to measure (a before-and-after run).
    const char* other = getenv("KELM_BENCH_BINARY");
    std::vector<std::string> args = {other && *other ? other : std::string(KELM_TOOLS_DIR) + "/kelm", "--dir", dir};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Ends a child started for a benchmark and waits for it.
inline void StopChild(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Removes a station directory made by MakeStationDir.
inline void RemoveStationDir(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

}  // namespace kelm::bench
