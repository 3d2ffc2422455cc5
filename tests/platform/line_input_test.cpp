// Lines of a log read in blocks: cut at every line feed, a last line without one, a line longer
// than a block, lines split across two reads of a pipe, and a read error told as one.
#include "platform/line_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace kelm::platform {
namespace {

std::vector<std::string> ReadAll(const std::string& path, std::string* error = nullptr) {
  LineInput in;
  std::string why;
  EXPECT_TRUE(in.Open(path, why)) << why;
  std::vector<std::string> lines;
  for (std::string line; in.Next(line);) lines.push_back(line);
  if (error) *error = in.ReadError();
  return lines;
}

TEST(LineInput, CutsAtEveryLineFeedWhateverTheBlocks) {
  char name[] = "/tmp/kelm-lines-XXXXXX";
  close(mkstemp(name));
  const std::string longLine(700000, 'x');  // longer than a block
  {
    std::ofstream f(name, std::ios::binary);
    f << "one\r\n\ntwo\n" << longLine << "\nlast without a line feed";
  }
  EXPECT_EQ(ReadAll(name), (std::vector<std::string>{"one\r", "", "two", longLine, "last without a line feed"}));
  std::ofstream(name, std::ios::binary | std::ios::trunc);
  EXPECT_TRUE(ReadAll(name).empty()) << "an empty file has no line";
  std::string error;
  ReadAll("/tmp", &error);
  EXPECT_NE(error, "") << "reading a directory is an error, not an empty log";
  unlink(name);
}

TEST(LineInput, APipeGivesEachLineAsItsBytesArrive) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDIN_FILENO);  // standard input is the pipe's end for the test
  ASSERT_GE(dup2(fds[0], STDIN_FILENO), 0);
  ASSERT_EQ(write(fds[1], "first\nN0CALL>KE", 15), 15);
  LineInput in;
  std::string why;
  ASSERT_TRUE(in.Open("-", why));
  std::string line;
  ASSERT_TRUE(in.Next(line)) << "a line is given without waiting for a full block";
  EXPECT_EQ(line, "first");
  ASSERT_EQ(write(fds[1], "LM:>hi\nsecond", 13), 13);
  ASSERT_TRUE(in.Next(line));
  EXPECT_EQ(line, "N0CALL>KELM:>hi") << "the line cut between two reads comes whole";
  close(fds[1]);
  ASSERT_TRUE(in.Next(line));
  EXPECT_EQ(line, "second");
  EXPECT_FALSE(in.Next(line));
  EXPECT_EQ(in.ReadError(), "");
  close(fds[0]);
  dup2(saved, STDIN_FILENO);
  close(saved);
}

}  // namespace
}  // namespace kelm::platform
