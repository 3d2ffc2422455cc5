// The command line: Unix options are taken first and the rest is the "/" switch text unchanged.
#include "station/command_line.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(CommandLine, OptionsFirstThenTheSwitchText) {
  // "--demo" stands after "/GPS" on purpose: an option is still taken as one once switch text has
  // begun, and it stays out of that text.
  const CommandLine cl = ParseCommandLine({"--dir", "/tmp/st/N", "--set", "MyCall=N0CALL-9", "/GPS", "--demo"});
  EXPECT_EQ(cl.dir, "/tmp/st/N");
  ASSERT_EQ(cl.sets.size(), 1u);
  EXPECT_EQ(cl.sets[0].first, "MyCall");
  EXPECT_EQ(cl.sets[0].second, "N0CALL-9");
  EXPECT_TRUE(cl.demo);
  EXPECT_EQ(cl.switchText, "/GPS") << "a path given to --dir never counts as a switch";
  EXPECT_TRUE(cl.error.empty());
}

TEST(CommandLine, EqualsFormsAndDecodeTakesTheRest) {
  // In "--set=TncBaud=1200" the first "=" ends the option's name and the second parts setting from
  // value, leaving "1200". "--step" follows "--decode", so it is passed on as an argument and not
  // looked up as an option.
  const CommandLine cl = ParseCommandLine({"--dir=/x", "--set=TncBaud=1200", "--decode", "log.txt", "--step", "1"});
  EXPECT_EQ(cl.dir, "/x");
  EXPECT_EQ(cl.sets[0].second, "1200");
  EXPECT_TRUE(cl.decode);
  EXPECT_EQ(cl.decodeArgs, (std::vector<std::string>{"log.txt", "--step", "1"}));
}

TEST(CommandLine, MistakesAreReported) {
  EXPECT_FALSE(ParseCommandLine({"--dir"}).error.empty());
  EXPECT_FALSE(ParseCommandLine({"--set", "novalue"}).error.empty());
  // A setting needs a name before its "=", so having the "=" alone is not enough.
  EXPECT_FALSE(ParseCommandLine({"--set", "=x"}).error.empty());
  EXPECT_FALSE(ParseCommandLine({"--bogus"}).error.empty());
  EXPECT_EQ(ParseCommandLine({"N"}).switchText, "N");
}

}  // namespace
}  // namespace kelm
