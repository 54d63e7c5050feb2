// What the programs ask Windows about their own process, against Wine's
// kernel32: the cases the host's PATH and the uninstaller's TMP depend on.
#include "system_error_text.h"
#include "test_support.h"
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

// Against the system's message table read directly (the test support's
// oracle), not another FormatMessageA call.
TEST(SystemErrorText, TheSystemsTextOrUnknownAlwaysTerminated) {
  char text[256];
  for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SERVICE_EXISTS, ERROR_BAD_EXE_FORMAT}) {
    std::string expected = ulvane_test::systemText(code);
    ASSERT_NE("Unknown Error", expected) << code;
    EXPECT_EQ(expected, systemErrorText(code, text, sizeof text)) << code;
    EXPECT_EQ("\r\n", expected.substr(expected.size() - 2)) << code;
  }
  char small[6];
  EXPECT_EQ(ulvane_test::systemText(ERROR_FILE_NOT_FOUND).substr(0, 5),
            systemErrorText(ERROR_FILE_NOT_FOUND, small, sizeof small));
  EXPECT_STREQ("Unknown Error", systemErrorText(0x2000FFFFu, text, sizeof text));
  EXPECT_EQ("Unknown Error", ulvane_test::systemText(0x2000FFFFu));
}

// What a "javaexe" naming a file that is not a program gives: a text with
// an insert, which comes out with the insert as it stands.
TEST(SystemErrorText, ATextWithAnInsertKeepsIt) {
  char text[256];
  std::string got = systemErrorText(ERROR_BAD_EXE_FORMAT, text, sizeof text);
  EXPECT_NE(std::string::npos, got.find("%1")) << got;
  EXPECT_EQ(ulvane_test::systemText(ERROR_BAD_EXE_FORMAT), got);
}
