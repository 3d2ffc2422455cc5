// The headless station (see harness.h).
#include "harness/harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "core/errors.h"
#include "files/file_state.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "serial/tnc_job.h"
#include "station/mainloop.h"

namespace kelm::testing {

namespace fs = std::filesystem;

// Runs the whole program inside a test, on a virtual clock and in a throwaway directory. The
// constructor resets the global state, installs the virtual platform and sets up the directory;
// the destructor puts the previous platform back. In between, a test starts the station, scripts
// keys and moves time on with Pass or RunFor. A RestartLoop thrown by the program ends the current
// step and never reaches the test.
Station::Station(double epoch) {
  ResetStation();
  auto vb = std::make_unique<platform::VirtualBackend>(epoch, 0);
  vb_ = vb.get();
  vb_->deadline = epoch + 40 * 86400.0;  // a test stuck on an unanswered question fails, not hangs
  previous_ = platform::InstallPlatform(std::move(vb));
  platform::SetClockOffset(0);
  platform::SeedRandom(1);
  // A writable array, because mkdtemp fills in the X characters in place.
  char tmpl[] = "/tmp/kelm-station-XXXXXX";
  const char* made = mkdtemp(tmpl);
  dir_ = made ? made : "/tmp";
  platform::SetStationDir(dir_, KELM_SOURCE_DATA_DIR);
  platform::ClearWriteFaults();
  // A configured station (the plain defaults, call NOCALL, no ports), so that start-up does not
  // ask the new-user questions; a test of those removes the file first.
  std::error_code ec;
  fs::copy_file(fs::path(KELM_TEST_DATA_DIR) / "CFIG821.KEL", fs::path(dir_) / "CFIG821.KEL", ec);
  platform::Screen().Clear();
  platform::Screen().SetVisibleRows(25);
  platform::Screen().SetVisibleCols(platform::PageCols);
}

Station::~Station() {
  platform::ClearWriteFaults();
  platform::InstallPlatform(std::move(previous_));
  std::error_code ec;
  // Only a directory with the made-up prefix is deleted; if mkdtemp failed, dir_ is /tmp itself
  // and must stay.
  if (dir_.rfind("/tmp/kelm-station-", 0) == 0) fs::remove_all(dir_, ec);
}

void Station::Start(const std::string& commandLine, const StartOptions& options) {
  StartLeavingTheTncSetUpToTheLoop(commandLine, options);
  try {
    // Runs even when start-up ended in a RestartLoop, as that is caught inside the call above.
    FinishTncJob();
  } catch (const RestartLoop&) {
  }
}

void Station::StartLeavingTheTncSetUpToTheLoop(const std::string& commandLine, const StartOptions& options) {
  try {
    StartStation(commandLine, options);
  } catch (const RestartLoop&) {
  }
}

void Station::Pass() {
  try {
    MainLoopPass();
  } catch (const RestartLoop&) {
    G.diag.FileName = "COMM";
  }
}

void Station::RunFor(double seconds) {
  const double end = Epoch() + seconds;
  long stalled = 0;
  double last = Epoch();
  while (Epoch() < end && !G.files.QuitRequested) {
    Pass();
    if (Epoch() == last) {
      // Counts passes in a row without progress. ASSERT leaves only RunFor, so the calling test
      // goes on.
      ASSERT_LT(++stalled, 100000) << "the main loop stopped advancing time";
    } else {
      stalled = 0;
      last = Epoch();
    }
  }
}

void Station::Key(const std::string& key, double delay) { vb_->ScriptKey(Epoch() + delay, key); }
void Station::Type(const std::string& keys) { vb_->TypeKeys(keys); }
double Station::Epoch() const { return platform::EpochNow(); }
// Starts again from 0 at midnight; as a float it resolves about 0.008 s late in the day.
float Station::Clock() const { return static_cast<float>(platform::SecondsSinceMidnight()); }

void Station::WriteFile(const std::string& dosName, const std::string& content) {
  ASSERT_EQ(platform::WriteFileAtomic(dosName, content), 0) << dosName;
}
void Station::RemoveFile(const std::string& dosName) {
  std::error_code ec;
  fs::remove(platform::ResolveName(dosName), ec);
}

}  // namespace kelm::testing
