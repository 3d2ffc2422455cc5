// The kelm program: the command line, the station directory, the terminal, then the station.
// `--decode` runs the batch decoder instead, with no terminal.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/setting_table.h"
#include "core/settings_by_name.h"
#include "core/state.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/posix.h"
#include "platform/terminal_backend.h"
#include "station/batch_decode_cli.h"
#include "station/command_line.h"
#include "station/mainloop.h"
#include "station/offline_commands.h"

namespace {

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "kelm: %s\n", message.c_str());
  return status;
}

// Picks, locks and prepares the station directory; false with a message when it cannot be used.
// The lock (`lock`, held until the program ends) comes first: a second station on the directory
// would overwrite the first one's backup and settings on its way out.
bool PrepareStationDir(const std::string& chosen, std::unique_ptr<kelm::platform::StationDirLock>& lock) {
  const std::string dir = chosen.empty() ? kelm::platform::DefaultStationDir() : chosen;
  lock = std::make_unique<kelm::platform::StationDirLock>(dir);
  if (!lock->Held()) {
    std::fprintf(stderr, "kelm: cannot use %s as the station directory: %s\n", dir.c_str(), lock->Problem().c_str());
    return false;
  }
  if (!lock->Problem().empty()) std::fprintf(stderr, "kelm: %s: %s\n", dir.c_str(), lock->Problem().c_str());
  std::string report;
  if (!kelm::platform::SetStationDir(dir, kelm::platform::FindSkeletonDir(), &report)) {
    std::fprintf(stderr, "kelm: cannot use %s as the station directory: %s\n", dir.c_str(), report.c_str());
    return false;
  }
  if (!report.empty()) std::fprintf(stderr, "kelm: %s: %s\n", dir.c_str(), report.c_str());
  // What saves cut short by a killed station left behind goes (the lock says no other runs here).
  kelm::platform::RemoveLeftoverTemporaries();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelm;
  const CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.error.empty()) return Fail(cl.error + "\n" + UsageText(), 2);
  if (cl.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("kelm %s\n", KELM_VERSION);
    return 0;
  }
  if (cl.decode) {
    std::vector<char*> args;
    std::vector<std::string> owned(cl.decodeArgs);
    for (auto& a : owned) args.push_back(a.data());
    args.push_back(nullptr);
    return RunBatchDecode(static_cast<int>(owned.size()), args.data());
  }
  if (cl.exportTracks) return RunExport(cl.exportArgs, stdout, stderr);
  if (cl.settings) return RunSettingsList(cl.dir, cl.switchText, cl.sets, stdout, stderr);
  StartOptions options;
  options.demo = cl.demo;
  {
    // Every --set is checked before the terminal is taken; start-up applies them again over the
    // configuration file.
    const Settings saved = G.set;
    for (const auto& [name, value] : cl.sets) {
      std::string problem;
      if (!SetSettingByName(name, value, &problem)) {
        // A secret (the feed passcode) is never printed in full, not even when it is refused.
        const SettingDef* def = FindSetting(name);
        const std::string shown = def ? ShownValue(*def, value) : value;
        return Fail("--set " + name + "=" + shown + ": " + problem, 2);
      }
      options.sets.emplace_back(name, value);
    }
    G.set = saved;
  }
  platform::IgnoreFileSizeSignal();
  std::unique_ptr<platform::StationDirLock> dirLock;
  if (!PrepareStationDir(cl.dir, dirLock)) return 2;
  // Seeded before start-up draws anything, so stations started together draw apart.
  platform::SetRandomSalt(platform::ProcessId());
  platform::SeedRandom(static_cast<unsigned long long>(platform::RealEpochNow() * 1000));

  std::unique_ptr<platform::TerminalBackend> backend;
  try {
    platform::TerminalOptions options;
    if (!cl.wavFile.empty()) options.speaker = platform::SpeakerOptions{false, cl.wavFile};
    backend = std::make_unique<platform::TerminalBackend>(options);
  } catch (const std::exception& e) {
    return Fail(std::string("cannot use this terminal: ") + e.what(), 1);
  }
  platform::TerminalGuard guard;
  platform::InstallPlatform(std::move(backend));
  try {
    ProgramStart(cl.switchText, options);
  } catch (const QuitProgram& q) {
    if (q.message.empty()) return q.status;
    platform::RestoreTerminal();  // the reason must stay readable after the program has ended
    return Fail(q.message, q.status);
  }
  return 0;
}
