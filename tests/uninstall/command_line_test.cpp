// The silent switch among the arguments WinMain gets.
#include <gtest/gtest.h>

#include "command_line.h"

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
