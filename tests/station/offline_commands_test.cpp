// kelm --settings on the real binary: the values of the configuration file the station would read
// (the one the "/" switch picks), --set over them, the built-in values without a station
// directory, and a refused --set; nothing written into the station directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>

namespace kelm {
namespace {

namespace fs = std::filesystem;

// The environment variable wins over the compiled-in macro, so another directory can be tested
// without a rebuild. A variable set to nothing still counts as set.
std::string BinaryDir() {
  const char* env = std::getenv("KELM_BINARY_DIR");
  return env ? env : KELM_BINARY_DIR;
}

// A status of -1 means no normal exit was seen, so it matches neither the 0 nor the 2 the tests
// expect.
struct Said {
  int status = -1;
  std::string out;
};
// The arguments are pasted into a shell command, so callers put paths in single quotes. Standard
// error is merged in because a refusal has to be readable in `out`.
Said Settings(const std::string& args) {
  Said r;
  FILE* p = popen((BinaryDir() + "/kelm --settings " + args + " 2>&1 </dev/null").c_str(), "r");
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int st = pclose(p);
  // pclose returns a wait status, not the exit code, and WEXITSTATUS means something only after
  // WIFEXITED.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class SettingsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("kelm-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "SYSTEM");
    fs::copy_file(fs::path(KELM_TEST_DATA_DIR) / "CFIG821.KEL", dir_ / "CFIG821.KEL");
    fs::copy_file(fs::path(KELM_TEST_DATA_DIR) / "CFIG821.ALL", dir_ / "CFIG821.ALL");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SettingsCommand, TheValuesOfTheConfigurationTheStationWouldRead) {
  const Said kel = Settings("--dir '" + dir_.string() + "'");
  ASSERT_EQ(kel.status, 0) << kel.out;
  EXPECT_NE(kel.out.find((dir_ / "CFIG821.KEL").string()), std::string::npos) << "names the file it read";
  // The newlines on both sides make this match a whole line, not the start of a longer value.
  EXPECT_NE(kel.out.find("\nTncPortName=NONE\n"), std::string::npos);
  EXPECT_NE(kel.out.find("\nMapListExt=KEL\n"), std::string::npos);
  // "/ALL" picks CFIG821.ALL, and --set goes over it.
  const Said all = Settings("--dir '" + dir_.string() + "' --set PathLengthLimit=40 /ALL");
  ASSERT_EQ(all.status, 0) << all.out;
  EXPECT_NE(all.out.find("CFIG821.ALL, with --set"), std::string::npos);
  EXPECT_NE(all.out.find("\nTncPortName=/dev/ttyUSB0\n"), std::string::npos);
  EXPECT_NE(all.out.find("\nMapListExt=USA\n"), std::string::npos);
  EXPECT_NE(all.out.find("\nPathLengthLimit=40\n"), std::string::npos);
  // Nothing was written into the station directory.
  size_t files = 0;
  // The SYSTEM directory adds 0, so only the two copied files may count.
  for (const auto& e : fs::recursive_directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);
}

TEST_F(SettingsCommand, BuiltInValuesWithoutAStationDirectoryAndARefusedSet) {
  // This path lies inside dir_ but is not created, so TearDown would remove it too if the command
  // made it.
  const fs::path none = dir_ / "none";
  const Said fresh = Settings("--dir '" + none.string() + "'");
  ASSERT_EQ(fresh.status, 0) << fresh.out;
  EXPECT_NE(fresh.out.find("no configuration file yet: the built-in values"), std::string::npos);
  EXPECT_NE(fresh.out.find("\nDigiPathSlots[6]=NO VIA NONE\n"), std::string::npos) << "the built-in named paths";
  EXPECT_FALSE(fs::exists(none)) << "no station directory is made";
  // The name is misspelt on purpose. The whole output is compared, so a refusal must not print the
  // settings list as well.
  const Said refused = Settings("--dir '" + dir_.string() + "' --set PathLengthLimt=40");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out,
            "kelm: --set PathLengthLimt=40: no such setting; did you mean PathLengthLimit? (kelm --settings lists "
            "them all)\n");
}

}  // namespace
}  // namespace kelm
