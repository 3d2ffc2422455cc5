// Child processes and the programs that come with the station. A child runs with its standard
// output on a pipe the station reads and its standard error on /dev/null, and ends by itself when
// the station dies. Called by: the embedded demo TNC (serial/demo).
#pragma once

#include <string>
#include <vector>

namespace kelm::platform {

// One child process, stopped (SIGTERM, then waited for) when the object goes or Stop() is called.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }
  // Starts `args[0]` (a path) with `args`; false when it could not be started.
  bool Start(const std::vector<std::string>& args);
  // The next line the child writes on its standard output, without the line end; "" when none
  // came within `seconds` or the child closed its output.
  std::string ReadLine(double seconds);
  void Stop();
  bool Running() const { return pid_ > 0; }

 private:
  int pid_ = -1;
  int out_ = -1;  // read end of the child's standard output
};

// The program `name` that comes with the station: next to the running binary, else in the
// directory $KELM_TOOLS_DIR names; "" when neither has an executable of that name.
std::string FindCompanionProgram(const std::string& name);

// The directory of the running binary, "" when the system does not say.
std::string ProgramDir();

}  // namespace kelm::platform
