// Test helpers of the TNC link: a scripted fake TNC port, a collector of the lines the receive step
// hands on, and tncsim run as a child process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/channel.h"
#include "platform/platform.h"
#include "serial/ports.h"
#include "serial/tnc_lines.h"
#include "station/receive_step.h"

namespace kelm::testing {

// Installs a scripted fake as the TNC port; the station keeps owning it.
inline platform::FakeChannel* InstallFakeTnc() {
  auto fake = std::make_unique<platform::FakeChannel>();
  platform::FakeChannel* raw = fake.get();
  UseTncChannel(std::move(fake));
  return raw;
}

// Every line the receive step hands on, in order, while one of these lives.
class HandedOn {
 public:
  HandedOn() {
    Lines().clear();
    SetRxLineTap(&Record);
  }
  ~HandedOn() { SetRxLineTap(nullptr); }
  const std::vector<std::string>& lines() const { return Lines(); }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Record(const std::string& line) { Lines().push_back(line); }
};

// tncsim as a child process; the first line it prints is its pseudo-terminal's path.
class TncSimProcess {
 public:
  explicit TncSimProcess(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(KELM_BINARY_DIR) + "/tncsim");
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    portName_ = ReadLine(5000);
  }
  ~TncSimProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  TncSimProcess(const TncSimProcess&) = delete;
  TncSimProcess& operator=(const TncSimProcess&) = delete;

  const std::string& PortName() const { return portName_; }
  pid_t Pid() const { return pid_; }
  // The next line tncsim prints (a new port after a dropped connection), "" after `waitMs`.
  std::string ReadLine(int waitMs) {
    std::string line;
    for (;;) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0) return "";
      char c;
      if (::read(out_, &c, 1) != 1) return "";
      if (c == '\n') return line;
      line += c;
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string portName_;
};

}  // namespace kelm::testing
