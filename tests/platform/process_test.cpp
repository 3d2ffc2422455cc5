// Where the program finds what it ships with, and the child processes it starts.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

namespace kelm::platform {
namespace {

namespace fs = std::filesystem;

TEST(ShippedData, FoundFromTheRunningBinaryAndOverriddenByTheEnvironment) {
  // The test binary runs in a build directory inside the source tree: the source data/ is found
  // without any path compiled into the program.
  unsetenv("KELM_DATA_DIR");
  EXPECT_EQ(fs::canonical(FindSkeletonDir()), fs::canonical(KELM_SOURCE_DATA_DIR));

  const fs::path other = fs::temp_directory_path() / ("kelm_skel_" + std::to_string(::getpid()));
  fs::create_directories(other / "SYSTEM");
  setenv("KELM_DATA_DIR", other.c_str(), 1);
  EXPECT_EQ(FindSkeletonDir(), other.string());
  // A directory without SYSTEM is no skeleton: the binary's own is used.
  fs::remove(other / "SYSTEM");
  EXPECT_EQ(fs::canonical(FindSkeletonDir()), fs::canonical(KELM_SOURCE_DATA_DIR));
  unsetenv("KELM_DATA_DIR");
  fs::remove_all(other);
}

TEST(CompanionProgram, NextToTheBinaryOrInTheToolsDirectory) {
  unsetenv("KELM_TOOLS_DIR");
  EXPECT_EQ(fs::path(FindCompanionProgram("tncsim")).parent_path(), fs::path(ProgramDir()));
  EXPECT_EQ(FindCompanionProgram("no-such-program"), "");
  setenv("KELM_TOOLS_DIR", "/bin", 1);
  EXPECT_EQ(FindCompanionProgram("sh"), "/bin/sh");
  unsetenv("KELM_TOOLS_DIR");
}

TEST(ChildProcess, ReadsItsOutputLineByLineAndStops) {
  ChildProcess child;
  ASSERT_TRUE(child.Start({"/bin/sh", "-c", "echo first; echo second; sleep 30"}));
  EXPECT_EQ(child.ReadLine(5), "first");
  EXPECT_EQ(child.ReadLine(5), "second");
  EXPECT_EQ(child.ReadLine(0.05), "");  // nothing more within the wait
  child.Stop();                         // does not wait out the sleep
  EXPECT_FALSE(child.Running());

  ChildProcess missing;
  ASSERT_TRUE(missing.Start({"/no/such/program"}));
  EXPECT_EQ(missing.ReadLine(5), "");  // the failed exec closes the output
}

}  // namespace
}  // namespace kelm::platform
