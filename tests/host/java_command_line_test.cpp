#include "java_command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LibraryDirectory, CutAtTheLastBackslashKeepingARootsBackslash) {
  struct Case {
    const char* modulePath;
    const char* directory;
  } cases[] = {
      {"D:\\srv\\UlvaneWinservice.exe", "D:\\srv"},
      {"C:\\UlvaneWinservice.exe", "C:\\"},
      {"C:\\Program Files\\Ulvane Server\\bin\\UlvaneWinservice.exe", "C:\\Program Files\\Ulvane Server\\bin"},
      {"\\UlvaneWinservice.exe", "\\"},
      {"\\\\server\\share\\UlvaneWinservice.exe", "\\\\server\\share"},
      {"UlvaneWinservice.exe", "C:\\Ulvane"},
      {"", "C:\\Ulvane"},
  };
  for (const Case& c : cases) {
    char directory[260];
    ASSERT_TRUE(libraryDirectory(c.modulePath, directory, sizeof directory)) << c.modulePath;
    EXPECT_STREQ(c.directory, directory) << c.modulePath;
  }
}

TEST(LibraryDirectory, RefusesWhatDoesNotFit) {
  char directory[7] = "keep";
  EXPECT_FALSE(libraryDirectory("D:\\srv\\x\\y.exe", directory, sizeof directory));
  EXPECT_TRUE(libraryDirectory("D:\\srv\\y.exe", directory, sizeof directory));
  EXPECT_STREQ("D:\\srv", directory);
}

TEST(JavaCommandLine, ExactFormatWithAndWithoutService) {
  char line[2048];
  ASSERT_TRUE(formatJavaCommandLine(line, sizeof line, "D:\\srv", "D:\\WINNT;D:\\bin", "D:\\srv\\UlvaneWinservice.ini",
                                    "D:\\jdk\\bin\\java.exe", false));
  EXPECT_STREQ(
      "java -Djava.library.path=\"D:\\srv;D:\\WINNT;D:\\bin\" pernhalt.tools.ServerManager -c "
      "\"D:\\srv\\UlvaneWinservice.ini\" -javaexe \"D:\\jdk\\bin\\java.exe\" -read",
      line);
  ASSERT_TRUE(formatJavaCommandLine(line, sizeof line, "C:\\", "", "C:\\h.ini", "j.exe", true));
  EXPECT_STREQ("java -Djava.library.path=\"C:\\;.\" pernhalt.tools.ServerManager -c \"C:\\h.ini\" -javaexe \"j.exe\" "
               "-read -service",
               line);
  ASSERT_TRUE(formatJavaCommandLine(line, sizeof line, "C:\\", nullptr, "s", "j", true));
  EXPECT_NE(nullptr, strstr(line, "\"C:\\;.\""));
}

TEST(JavaCommandLine, RefusesALineThatDoesNotFitAndWritesNothingPastIt) {
  std::string expected =
      "java -Djava.library.path=\"D;P\" pernhalt.tools.ServerManager -c \"S\" -javaexe \"J\" -read -service";
  std::string buffer(expected.size() + 1 + 8, '#');
  EXPECT_TRUE(formatJavaCommandLine(&buffer[0], expected.size() + 1, "D", "P", "S", "J", true));
  EXPECT_EQ(expected, std::string(buffer.c_str()));
  std::string small(expected.size() + 8, '#');
  EXPECT_FALSE(formatJavaCommandLine(&small[0], expected.size(), "D", "P", "S", "J", true));
  EXPECT_EQ('\0', small[0]);
  EXPECT_EQ(std::string(8, '#'), small.substr(expected.size()));
}

}  // namespace
