// DOS names inside the station directory: separators, case, trailing blanks, and names that would
// leave the directory; atomic replacement; the station directory made from the shipped data, whole
// or not at all, and repaired where shipped files went missing or empty.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "harness/harness.h"
#include "platform/posix.h"

namespace kelm::platform {
namespace {

using kelm::testing::Station;

// Every expected path is built from the live station's StationDir(), so the test holds wherever
// that directory lies. An empty result means the name was refused.
TEST(DosNames, ResolveInsideTheStationDirectory) {
  Station st;
  const std::string d = StationDir();
  EXPECT_EQ(ResolveName("SYSTEM\\CHARS.SYS"), d + "/SYSTEM/CHARS.SYS");
  EXPECT_EQ(ResolveName("system\\chars.sys"), d + "/SYSTEM/CHARS.SYS") << "matched without regard to case";
  EXPECT_EQ(ResolveName("\\CFIG821.HF "), d + "/CFIG821.HF") << "blanks ending the extension are dropped";
  // The base name loses its trailing blank just as the extension does.
  EXPECT_EQ(ResolveName("\\CFIG821 .HF"), d + "/CFIG821.HF");
  EXPECT_EQ(ResolveName("C:\\BAKS\\BACKUP.BK"), d + "/BAKS/BACKUP.BK");
  EXPECT_EQ(ResolveName(""), "");
  EXPECT_EQ(ResolveName("..\\..\\etc\\passwd"), "") << "a name never climbs out";
  // Depth is counted along the whole path: BAKS goes down one and the two ".." go up two, which
  // ends one above the station.
  EXPECT_EQ(ResolveName("BAKS\\..\\..\\x"), "");
  // Blanks around ".." must not hide it from the check for climbing.
  EXPECT_EQ(ResolveName(" .. \\x"), "");
  EXPECT_EQ(ResolveName("/etc/passwd"), d + "/etc/passwd") << "absolute only when the operator typed it";
  EXPECT_EQ(ResolveName("/etc/passwd", true), "/etc/passwd");
}

TEST(DosNames, WritesReplaceTheFileWhole) {
  Station st;
  ASSERT_EQ(WriteFileAtomic("\\T.TXT", "one\r\ntwo\r\n"), 0);
  std::vector<std::string> lines;
  ASSERT_EQ(ReadLines("\\t.txt", lines), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  // The second text is shorter than the first (5 bytes against 10), so any remainder of the old
  // file would show. `lines` still holds two entries when it is read again, so ReadLines has to
  // replace them, not append.
  ASSERT_EQ(WriteFileAtomic("\\T.TXT", "three"), 0);
  ASSERT_EQ(ReadLines("\\T.TXT", lines), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"three"}));
  int leftovers = 0;
  for (const auto& e : std::filesystem::directory_iterator(StationDir()))
    if (e.path().filename().string().find(".tmp") != std::string::npos) ++leftovers;
  EXPECT_EQ(leftovers, 0);
  EXPECT_EQ(ReadLines("\\MISSING.TXT", lines), ErrFileNotFound);
  EXPECT_EQ(WriteFileAtomic("NODIR\\X.TXT", "x"), ErrPathNotFound);
}

// A save killed half-way leaves its temporary file (NAME.tmp and the process number): the next
// write of that file removes the ones of processes no longer running and leaves a running one's.
TEST(DosNames, TemporariesOfKilledWritesAreRemovedByTheNextWrite) {
  Station st;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);  // a process number no longer running
  const std::string dir = StationDir();
  const std::string dead = dir + "/CFIG821.KEL.tmp" + std::to_string(child);
  const std::string running = dir + "/CFIG821.KEL.tmp" + std::to_string(::getppid());
  const std::string other = dir + "/OTHER.KEL.tmp" + std::to_string(child);
  for (const std::string& f : {dead, running, other}) std::ofstream(f) << "half a file";
  ASSERT_EQ(WriteFileAtomic("\\CFIG821.KEL", "whole\r\n"), 0);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(running)) << "a write under way in another process";
  EXPECT_TRUE(std::filesystem::exists(other)) << "another file's temporary waits for its own write";
}

// At start the station removes what saves cut short left in its directory and folders: the
// temporaries of processes no longer running. A running writer's, a file that only looks like one,
// and what lies behind a link stay.
TEST(DosNames, LeftoverTemporariesAreRemovedAtStart) {
  Station st;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);  // a process number no longer running
  const std::string dir = StationDir(), dead = std::to_string(child), running = std::to_string(::getppid());
  const std::string outside = std::filesystem::temp_directory_path().string() + "/kelm-linked-" + running;
  std::filesystem::create_directories(outside);
  std::filesystem::create_directory_symlink(outside, dir + "/LINKED");
  const std::vector<std::string> gone = {"/BAKS/BACKUP.BK.tmp" + dead, "/CFIG821.KEL.tmp" + dead,
                                         "/HSTS/TK011000.HST.tmp" + dead};
  const std::vector<std::string> kept = {"/BAKS/BACKUP.BK.tmp" + running, "/BAKS/NOTES.tmp", "/BAKS/A.tmp12x",
                                         "/LINKED/X.tmp" + dead};
  for (const std::string& f : gone) std::ofstream(dir + f) << "half a file";
  for (const std::string& f : kept) std::ofstream(dir + f) << "kept";
  EXPECT_EQ(RemoveLeftoverTemporaries(), int(gone.size()));
  for (const std::string& f : gone) EXPECT_FALSE(std::filesystem::exists(dir + f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(std::filesystem::exists(dir + f)) << f;
  std::filesystem::remove_all(outside);
}

// Under a file-size limit (ulimit -f) a write that would grow past it fails with its own error
// number and cleans up, instead of the signal ending the station; the programs the station starts
// still get the signal's usual effect.
TEST(DosNames, AWritePastTheFileSizeLimitFailsAndTheStationRunsOn) {
  Station st;
  ASSERT_EQ(WriteFileAtomic("\\BIG.TXT", "the old file\r\n"), 0);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    IgnoreFileSizeSignal();
    const rlimit lim{30000, 30000};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    const int err = WriteFileAtomic("\\BIG.TXT", std::string(100000, 'x'));
    const std::string command = "ulimit -f 1; head -c 4096 /dev/zero > '" + StationDir() + "/SMALL.TXT'";
    const int shell = std::system(command.c_str());
    // The command ended by the signal: the shell itself (running the last command in its place),
    // or the shell telling so as 128 + the signal's number.
    const bool killed = (WIFSIGNALED(shell) && WTERMSIG(shell) == SIGXFSZ) ||
                        (WIFEXITED(shell) && WEXITSTATUS(shell) == 128 + SIGXFSZ);
    const std::string report = std::to_string(err) + (killed ? " killed" : " not killed");
    (void)!::write(out[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(out[1]);
  char buf[64] = {};
  const ssize_t n = ::read(out[0], buf, sizeof buf - 1);
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  // The write's error, and what became of the command.
  EXPECT_EQ(std::string(buf, n > 0 ? size_t(n) : 0), std::to_string(ErrFileTooLarge) + " killed");
  std::string content;
  ASSERT_EQ(ReadFile("\\BIG.TXT", content), 0);
  EXPECT_EQ(content, "the old file\r\n");
  for (const auto& e : std::filesystem::directory_iterator(StationDir()))
    EXPECT_EQ(e.path().filename().string().find("BIG.TXT.tmp"), std::string::npos) << e.path();
}

namespace fs = std::filesystem;

// A fresh empty directory, removed with what it holds.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "kelm-setup-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Every file below `root` with its size, dot files left out, by relative path.
std::map<std::string, uintmax_t> FilesBelow(const fs::path& root) {
  std::map<std::string, uintmax_t> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename().string()[0] == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) out[fs::relative(it->path(), root).string()] = it->file_size();
  }
  return out;
}

// SetStationDir in a child process whose files cannot grow past `limitBytes` (as on a disk that
// fills up during the copy); the result and the report.
std::pair<bool, std::string> SetUpWithFileLimit(const std::string& dir, rlim_t limitBytes) {
  int out[2];
  if (::pipe(out) != 0) return {false, "no pipe"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    const rlimit lim{limitBytes, limitBytes};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::string report;
    const bool ok = SetStationDir(dir, KELM_SOURCE_DATA_DIR, &report);
    const std::string msg = (ok ? "1" : "0") + report;
    (void)!::write(out[1], msg.data(), msg.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string msg;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) msg.append(buf, size_t(n));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  if (msg.empty()) return {false, "child died"};
  return {msg[0] == '1', msg.substr(1)};
}

TEST(StationDir, AFirstRunThatCannotCopyEverythingLeavesNothingAndIsToldThenCompletes) {
  const std::string before = StationDir();
  TempDir tmp;
  const std::string dir = (tmp.path / "station").string();
  const auto [ok, report] = SetUpWithFileLimit(dir, 4096);  // the maps are larger: the disk is full
  EXPECT_FALSE(ok);
  EXPECT_NE(report.find("cannot copy"), std::string::npos) << report;
  EXPECT_NE(report.find("File too large"), std::string::npos) << report;
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(fs::is_empty(dir)) << "no half-filled station, no staging folder";

  std::string again;
  ASSERT_TRUE(SetStationDir(dir, KELM_SOURCE_DATA_DIR, &again)) << again;
  EXPECT_EQ(again, "");
  EXPECT_EQ(FilesBelow(dir), FilesBelow(KELM_SOURCE_DATA_DIR)) << "the next run copies everything";
  EXPECT_TRUE(fs::is_directory(fs::path(dir) / "BAKS")) << "folders shipped empty are made too";
  SetStationDir(before);
}

// A station directory whose shipped files went missing or empty (an earlier copy that failed) gets
// them back at start; files the operator changed or added stay as they are.
TEST(StationDir, MissingAndEmptyShippedFilesAreRestoredAndTheOperatorsStay) {
  const std::string before = StationDir();
  TempDir tmp;
  const fs::path dir = tmp.path / "station";
  ASSERT_TRUE(SetStationDir(dir.string(), KELM_SOURCE_DATA_DIR));
  const auto shipped = FilesBelow(dir);
  std::ofstream(dir / "SYSTEM" / "CHARS.SYS", std::ios::trunc).close();  // emptied
  fs::remove(dir / "SYSTEM" / "SYMBOLS.145");                          // gone
  std::ofstream(dir / "SYSTEM" / "UNPROTO.sys", std::ios::trunc) << "MY OWN PATHS\r\n";
  std::ofstream(dir / "MINE.TXT") << "an operator's file\r\n";
  fs::create_directories(dir / ".kelm-setup" / "SYSTEM");  // a set-up cut short after the move

  std::string report;
  ASSERT_TRUE(SetStationDir(dir.string(), KELM_SOURCE_DATA_DIR, &report));
  EXPECT_EQ(report, "restored 2 shipped files that were missing or empty");
  auto now = FilesBelow(dir);
  EXPECT_EQ(now["SYSTEM/CHARS.SYS"], shipped.at("SYSTEM/CHARS.SYS"));
  EXPECT_EQ(now["SYSTEM/SYMBOLS.145"], shipped.at("SYSTEM/SYMBOLS.145"));
  EXPECT_EQ(now["SYSTEM/UNPROTO.sys"], 14u) << "a changed shipped file stays the operator's";
  EXPECT_EQ(now["MINE.TXT"], 20u);
  EXPECT_FALSE(fs::exists(dir / ".kelm-setup"));

  ASSERT_TRUE(SetStationDir(dir.string(), KELM_SOURCE_DATA_DIR, &report));
  EXPECT_EQ(report, "") << "nothing to restore the next time";
  SetStationDir(before);
}

// One station per station directory: a second lock is refused and names the holder's process id;
// the lock goes with its holder, however the holder ends, and a lock file left behind (no holder)
// does not block.
TEST(StationDirLock, OneStationPerDirectoryAndNoneLeftBehindByAKilledOne) {
  TempDir tmp;
  const std::string dir = (tmp.path / "station").string();  // made by the lock
  {
    StationDirLock first(dir);
    ASSERT_TRUE(first.Held()) << first.Problem();
    StationDirLock second(dir);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.OtherPid(), static_cast<unsigned long long>(::getpid()));
    EXPECT_EQ(second.Problem(), "another station (process " + std::to_string(::getpid()) + ") is running on it");
  }
  EXPECT_TRUE(StationDirLock(dir).Held()) << "the lock goes with its holder";

  // A station killed while it runs.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that stopped early
    StationDirLock held(dir);
    (void)!::write(ready[1], held.Held() ? "1" : "0", 1);
    for (;;) ::pause();
  }
  char got = 0;
  ASSERT_EQ(::read(ready[0], &got, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(got, '1');
  StationDirLock whileRunning(dir);
  EXPECT_FALSE(whileRunning.Held());
  EXPECT_EQ(whileRunning.OtherPid(), static_cast<unsigned long long>(child));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(fs::exists(fs::path(dir) / ".kelm-lock")) << "the file stays, naming a process that is gone";
  StationDirLock afterKill(dir);
  EXPECT_TRUE(afterKill.Held()) << afterKill.Problem();
  EXPECT_EQ(afterKill.Problem(), "");
}

}  // namespace
}  // namespace kelm::platform
