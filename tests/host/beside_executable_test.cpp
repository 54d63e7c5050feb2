/*
 * Runs besideExecutable over pairs of module path and extension and compares the name it writes
 * into the caller's buffer. The cases fix where an extension begins, the smallest buffer that
 * still holds the result, and that source and destination may be the same memory. No state passes
 * from one test to another.
 */
#include "beside_executable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct NameCase {
  const char* modulePath;
  const char* extension;
  const char* expected;
};

TEST(BesideExecutable, TheExecutablesPathWithAnotherExtension) {
  const NameCase cases[] = {
      {"C:\\Program Files\\Ulvane\\UlvaneWinservice.exe", ".ini", "C:\\Program Files\\Ulvane\\UlvaneWinservice.ini"},
      {"C:\\Program Files\\Ulvane\\UlvaneWinservice.exe", ".log", "C:\\Program Files\\Ulvane\\UlvaneWinservice.log"},
      {"C:\\srv\\host.two.exe", ".ini", "C:\\srv\\host.two.ini"},  // only the last dot
      {"C:\\srv.d\\host", ".log", "C:\\srv.d\\host.log"},          // a dot in a directory name does not count
      {"C:\\srv.d\\host", ".ini", "C:\\srv.d\\host.ini"},
      {"host.exe", ".ini", "host.ini"},  // no backslash at all
      {"host", ".log", "host.log"},
      {"C:\\srv\\host.", ".ini", "C:\\srv\\host.ini"},
      {"C:\\srv\\.exe", ".log", "C:\\srv\\.log"},
      {"", ".ini", ".ini"},
  };
  for (const NameCase& c : cases) {
    char buffer[300];
    ASSERT_TRUE(besideExecutable(c.modulePath, c.extension, buffer, sizeof buffer)) << c.modulePath;
    EXPECT_STREQ(c.expected, buffer) << c.modulePath;
  }
}

TEST(BesideExecutable, ANameThatDoesNotFitIsRefusedWithAnEmptyBuffer) {
  const char* module = "C:\\a\\host.exe";  // gives "C:\a\host.ini", 13 characters
  char buffer[20];
  // The result needs its 13 characters plus the terminator, so 14 is the smallest size accepted
  // and 13 is refused.
  ASSERT_TRUE(besideExecutable(module, ".ini", buffer, 14));
  EXPECT_STREQ("C:\\a\\host.ini", buffer);
  // The fill wipes out the earlier result, so an empty string afterwards must come from the
  // refused call itself.
  memset(buffer, 'z', sizeof buffer);
  EXPECT_FALSE(besideExecutable(module, ".ini", buffer, 13));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ('z', buffer[1]) << "nothing written past the terminator";
  buffer[0] = 'z';
  EXPECT_FALSE(besideExecutable(module, ".ini", buffer, 0));
  EXPECT_EQ('z', buffer[0]) << "a buffer of no size is left alone";
}

TEST(BesideExecutable, TheModulePathMayAlreadyLieInTheBuffer) {
  // A call that emptied its output before reading the path would lose its own input here.
  char buffer[32] = "C:\\srv\\host.exe";
  ASSERT_TRUE(besideExecutable(buffer, ".ini", buffer, sizeof buffer));
  EXPECT_STREQ("C:\\srv\\host.ini", buffer);
}

}  // namespace
