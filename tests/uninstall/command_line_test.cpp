// The silent switch among the arguments WinMain gets.
#include <gtest/gtest.h>

#include <string>

#include "command_line.h"

// The switch must be a whole argument once quotes are removed: "/SS", "--S" and "a/S" hold more
// than the switch and do not count. Tab, line feed, carriage return, vertical tab and form feed
// separate arguments as a space does, so "/\nS" falls into "/" and "S". A blank inside quotes
// separates nothing, which makes "\"/S x\"" one argument.
TEST(SilentSwitch, SlashOrDashSInAnyCaseAnywhereAmongTheArguments) {
  const struct {
    const char* arguments;
    bool silent;
  } cases[] = {
      {"/S", true},        {"/s", true},          {"-S", true},          {"-s", true},
      {"  /S  ", true},    {"\t-s\t", true},      {"foo /S bar", true},  {"\"/S\"", true},
      {"x \"-s\" y", true}, {"", false},           {"   ", false},        {"/SS", false},
      {"/Silent", false},  {"S", false},          {"/", false},          {"/S/x", false},
      {"\"/S x\"", false}, {"/q", false},         {"--S", false},        {"a/S", false},
      {"/S\r\n", true},    {"x\n-s", true},       {"\v/S\f", true},      {"/\nS", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.silent, asksForSilentRun(c.arguments)) << "[" << c.arguments << "]";
  EXPECT_FALSE(asksForSilentRun(nullptr));
}

TEST(LogSwitch, AnyCaseAnyPlaceQuotedOrNotAndRefusedWhenEmptyOrTooLong) {
  // With its closing zero, a name of 259 characters exactly fills the buffer of 260, so 260 is the
  // first length refused.
  const std::string longest(259, 'n'), tooLong(260, 'n');
  const struct {
    std::string arguments;
    LogSwitch found;
    std::string path;
  } cases[] = {
      {"/LOG=C:\\u.log", LogSwitch::given, "C:\\u.log"},
      {"/S /log=C:\\u.log", LogSwitch::given, "C:\\u.log"},
      {"-Log=u.log /S", LogSwitch::given, "u.log"},
      {"/LOG=\"C:\\a b\\u.log\" /S", LogSwitch::given, "C:\\a b\\u.log"},
      {"\"/LOG=C:\\a b\\u.log\"", LogSwitch::given, "C:\\a b\\u.log"},
      {"/LOG=first.log /LOG=second.log", LogSwitch::given, "first.log"},
      {"/LOG=" + longest, LogSwitch::given, longest},
      {"/LOG=" + tooLong, LogSwitch::unusable, ""},
      {"/LOG=" + std::string(5000, 'x'), LogSwitch::unusable, ""},
      {"/LOG=", LogSwitch::unusable, ""},
      {"/LOG=\"\"", LogSwitch::unusable, ""},
      {"/LOG", LogSwitch::absent, ""},
      {"/LOGFILE=u.log", LogSwitch::absent, ""},
      {"x/LOG=u.log", LogSwitch::absent, ""},
      {"/S", LogSwitch::absent, ""},
      {"", LogSwitch::absent, ""},
  };
  for (const auto& c : cases) {
    // One character more than the room announced below: path[260] is a guard that must keep its
    // '#'. The filling also shows that a refused or absent switch leaves an empty name, because
    // path.c_str() would otherwise begin with '#'.
    std::string path(261, '#');
    EXPECT_EQ(c.found, findLogSwitch(c.arguments.c_str(), &path[0], 260)) << c.arguments.substr(0, 40);
    EXPECT_EQ('#', path[260]) << "written past the buffer";
    EXPECT_EQ(c.path, path.c_str()) << c.arguments.substr(0, 40);
  }
  // Starts non-empty, so the check below proves that a null command line clears the buffer too.
  char path[8] = "x";
  EXPECT_EQ(LogSwitch::absent, findLogSwitch(nullptr, path, sizeof path));
  EXPECT_STREQ("", path);
  // The log's switch is no silent switch, nor the other way round.
  EXPECT_FALSE(asksForSilentRun("/LOG=/S"));
  EXPECT_TRUE(asksForSilentRun("/LOG=x.log /S"));
}
