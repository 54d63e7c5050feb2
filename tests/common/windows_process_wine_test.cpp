// What the programs ask Windows about their own process, against Wine's
// kernel32: the cases the host's PATH and the uninstaller's TMP depend on.
#include "system_error_text.h"
#include "windows_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(EnvironmentRead, MissingEmptyFittingAndTooLongAreTold) {
  char value[8];
  size_t length = 99;
  ASSERT_TRUE(SetEnvironmentVariableA("ULVANE_PROBE", nullptr));
  EXPECT_EQ(EnvironmentRead::Missing, readEnvironmentVariable("ULVANE_PROBE", value, sizeof value, &length));
  EXPECT_EQ(0u, length);
  EXPECT_STREQ("", value);

  ASSERT_TRUE(SetEnvironmentVariableA("ULVANE_PROBE", ""));
  EXPECT_EQ(EnvironmentRead::Read, readEnvironmentVariable("ULVANE_PROBE", value, sizeof value, &length));
  EXPECT_EQ(0u, length);
  EXPECT_STREQ("", value);

  ASSERT_TRUE(SetEnvironmentVariableA("ULVANE_PROBE", "1234567"));  // seven characters and the zero fit
  EXPECT_EQ(EnvironmentRead::Read, readEnvironmentVariable("ULVANE_PROBE", value, sizeof value, &length));
  EXPECT_EQ(7u, length);
  EXPECT_STREQ("1234567", value);

  ASSERT_TRUE(SetEnvironmentVariableA("ULVANE_PROBE", "12345678"));
  EXPECT_EQ(EnvironmentRead::TooLong, readEnvironmentVariable("ULVANE_PROBE", value, sizeof value, &length));
  EXPECT_EQ(8u, length);
  EXPECT_STREQ("", value);
  SetEnvironmentVariableA("ULVANE_PROBE", nullptr);
}

TEST(ModulePath, WholeOrToldThatItWasCutShort) {
  char whole[MAX_PATH];
  ASSERT_TRUE(modulePath(nullptr, whole, sizeof whole));
  size_t length = strlen(whole);
  ASSERT_GT(length, 4u);
  EXPECT_EQ(0, _stricmp(whole + length - 4, ".exe")) << whole;

  char cut[MAX_PATH];
  memset(cut, 'z', sizeof cut);
  EXPECT_FALSE(modulePath(nullptr, cut, length));  // no room for the terminator
  EXPECT_EQ(length - 1, strlen(cut)) << "always terminated";
  EXPECT_EQ(0, strncmp(whole, cut, length - 1));
}

TEST(SystemErrorText, TheSystemsTextOrUnknownAlwaysTerminated) {
  char text[256];
  char* expected = nullptr;
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_FILE_NOT_FOUND, 0x0400,
                 reinterpret_cast<char*>(&expected), 0, nullptr);
  ASSERT_TRUE(expected != nullptr);
  EXPECT_STREQ(expected, systemErrorText(ERROR_FILE_NOT_FOUND, text, sizeof text));
  char small[6];
  EXPECT_EQ(std::string(expected, 5), systemErrorText(ERROR_FILE_NOT_FOUND, small, sizeof small));
  LocalFree(expected);
  EXPECT_STREQ("Unknown Error", systemErrorText(0x2000FFFFu, text, sizeof text));
}
