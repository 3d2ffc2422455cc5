// Where the program finds what it ships with, and the child processes it starts.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kelm::platform {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with the object.
struct TempTree {
  fs::path root;
  TempTree() {
    std::string tmpl = (fs::temp_directory_path() / "kelm-skel-XXXXXX").string();
    root = ::mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
  }
  ~TempTree() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

// The places around a binary in bin/ that hold a skeleton, each tried in turn: data/ beside it,
// ../share/kelm, ../share/kelm/data of an installed binary, the source tree's data/ next to a build
// directory. A directory without SYSTEM is no skeleton.
TEST(ShippedData, FoundAroundTheBinaryInTheOrderOfItsPlaces) {
  struct Case {
    std::vector<const char*> made;  // directories made under the root; "+SYSTEM": with SYSTEM in it
    const char* found;              // the skeleton found for a binary in bin/, "" none
  } cases[] = {
      {{}, ""},
      {{"bin/data+SYSTEM"}, "bin/data"},
      {{"share/kelm+SYSTEM"}, "share/kelm"},
      {{"share/kelm/data+SYSTEM"}, "share/kelm/data"},
      {{"data+SYSTEM"}, "data"},
      {{"bin/data+SYSTEM", "share/kelm+SYSTEM", "data+SYSTEM"}, "bin/data"},
      {{"share/kelm+SYSTEM", "share/kelm/data+SYSTEM", "data+SYSTEM"}, "share/kelm"},
      {{"bin/data", "share/kelm", "data+SYSTEM"}, "data"},
      {{"bin/data", "data"}, ""},
  };
  for (const Case& c : cases) {
    TempTree t;
    ASSERT_FALSE(t.root.empty());
    fs::create_directories(t.root / "bin");
    std::string made;
    for (std::string d : c.made) {
      made += d + " ";
      const bool system = d.ends_with("+SYSTEM");
      if (system) d.resize(d.size() - 7);
      fs::create_directories(t.root / d);
      if (system) fs::create_directories(t.root / d / "SYSTEM");
    }
    const std::string found = SkeletonDirNear((t.root / "bin").string());
    EXPECT_EQ(found, *c.found ? (t.root / c.found).string() : "") << made;
  }
}

TEST(ShippedData, TheEnvironmentNamesAnotherSkeleton) {
  TempTree t;
  ASSERT_FALSE(t.root.empty());
  fs::create_directories(t.root / "SYSTEM");
  setenv("KELM_DATA_DIR", t.root.c_str(), 1);
  EXPECT_EQ(FindSkeletonDir(), t.root.string());
  // A directory without SYSTEM is no skeleton: the one found from the binary is used.
  fs::remove(t.root / "SYSTEM");
  EXPECT_EQ(FindSkeletonDir(), SkeletonDirNear(ProgramDir()));
  unsetenv("KELM_DATA_DIR");
  EXPECT_EQ(FindSkeletonDir(), SkeletonDirNear(ProgramDir()));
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
