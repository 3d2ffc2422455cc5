// The embedded demo TNC (see demo.h): finding tncsim and the traffic file, starting the simulator
// with its output on a pipe to read the port name, and stopping it at exit.
#include "serial/demo.h"

#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"

namespace kelm {

namespace {

constexpr double PortNameWaitSecs = 5;            // how long the simulator may take to name its port
// One monitor line every 4 s on average: what a busy 1200-baud channel carries. The station counts
// 2 s of channel time a line, so the load reads about 50 %, as it would on the air (at one line
// every 2 s the demo's own channel read above 100 % at once).
constexpr const char* DemoRate = "0.25";          // monitor lines per second
constexpr const char* DemoDigipeater = "KD0RLY";  // the demo traffic's digipeater, heard repeating us

platform::ChildProcess gDemo;

std::string FindTraffic() {
  const std::string inStation = platform::ResolveName("DEMO\\TRAFFIC.TXT");
  if (platform::HostFileExists(inStation)) return inStation;
  const std::string skeleton = platform::FindSkeletonDir();
  const std::string shipped = skeleton.empty() ? "" : skeleton + "/DEMO/TRAFFIC.TXT";
  return platform::HostFileExists(shipped) ? shipped : "";
}

}  // namespace

bool StartDemoTnc(std::string& portNameOut) {
  StopDemoTnc();
  const std::string tncsim = platform::FindCompanionProgram("tncsim"), traffic = FindTraffic();
  if (tncsim.empty() || traffic.empty()) return false;
  if (!gDemo.Start({tncsim, "--play", traffic, "--rate", DemoRate, "--loop", "--quiet", "--echo-digi",
                    DemoDigipeater}))
    return false;
  static bool registered = false;
  if (!registered) {
    std::atexit(StopDemoTnc);
    registered = true;
  }
  portNameOut = gDemo.ReadLine(PortNameWaitSecs);
  if (portNameOut.empty()) {
    StopDemoTnc();
    return false;
  }
  return true;
}

void StopDemoTnc() {
  gDemo.Stop();
}

}  // namespace kelm
