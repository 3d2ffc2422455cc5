// DOS names inside the station directory: separators, case, trailing blanks, and names that would
// leave the directory; atomic replacement.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "harness/harness.h"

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

}  // namespace
}  // namespace kelm::platform
