/*
 * Checks how the host derives its library directory and builds the Java command line. Some tests
 * compare the exact text; another splits the built line again with microsoftArgv and compares the
 * arguments with the values put in, so quoting is judged by what the Java launcher would receive.
 * The remaining tests cover buffers that are just large enough or too small.
 */
#include "java_command_line.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// A command line split as the Microsoft C runtime (and so the Java launcher)
// splits it: the program name up to a blank or within quotes; then 2n
// backslashes before a double quote give n and the quote opens or closes a
// quoted stretch, 2n+1 give n and a literal quote, "" inside quotes is a
// literal quote, and other backslashes stand for themselves.
std::vector<std::string> microsoftArgv(const char* line) {
  std::vector<std::string> argv;
  const char* p = line;
  std::string program;
  // Backslashes in the program name are plain characters and never escape a quote, so it is read
  // apart from the arguments.
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) program += *p;
    if (*p) ++p;
  } else {
    for (; *p && *p != ' ' && *p != '\t'; ++p) program += *p;
  }
  argv.push_back(program);
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    // Tested after the blanks are skipped, so blanks at the end of the line add no empty argument.
    if (!*p) return argv;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      size_t backslashes = 0;
      while (*p == '\\') ++backslashes, ++p;
      // Backslashes with no quote after them are kept as counted; at the end of the line there is
      // no further character to take.
      if (*p != '"') {
        arg.append(backslashes, '\\');
        if (*p) arg += *p++;
        continue;
      }
      // Inside quotes, two backslashes and a quote give one backslash and close the stretch; three
      // give one backslash and a literal quote.
      arg.append(backslashes / 2, '\\');
      if (backslashes % 2) {
        arg += '"';
      } else if (quoted && p[1] == '"') {
        arg += '"';
        // Skips the first quote of the pair; the step below skips the second, and the stretch
        // stays quoted.
        ++p;
      } else {
        quoted = !quoted;
      }
      ++p;
    }
    argv.push_back(arg);
  }
}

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
  // Seven bytes hold exactly "D:\srv" and its terminator; the first path's directory, "D:\srv\x",
  // needs nine.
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
  // An empty or null search path becomes ".", and the root's backslash stays single because a
  // semicolon, not the closing quote, follows it.
  ASSERT_TRUE(formatJavaCommandLine(line, sizeof line, "C:\\", "", "C:\\h.ini", "j.exe", true));
  EXPECT_STREQ("java -Djava.library.path=\"C:\\;.\" pernhalt.tools.ServerManager -c \"C:\\h.ini\" -javaexe \"j.exe\" "
               "-read -service",
               line);
  ASSERT_TRUE(formatJavaCommandLine(line, sizeof line, "C:\\", nullptr, "s", "j", true));
  EXPECT_NE(nullptr, strstr(line, "\"C:\\;.\""));
}

// Quotes inside a value are expected to be dropped, not escaped.
std::string withoutQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

// Every value, in every quoted place, comes back as one argument: the main
// class stays an argument of its own.
TEST(JavaCommandLine, EveryQuotedValueIsOneArgumentAsItWas) {
  const std::string values[] = {
      "C:\\windows\\system32;C:\\windows;C:\\Windows\\System32\\OpenSSH\\",  // a stock Windows 10 PATH
      "C:\\tools\\\\",
      "\\\\server\\share\\",
      "C:\\windows;\"C:\\Program Files\\Tool\";C:\\bin",
      "\"C:\\Program Files\\Tool\\\";D:\\x",  // a quoted entry ending in a backslash
      "C:\\a\\\"b;C:\\c",
      "%SystemRoot%\\system32;C:\\100% sure",
      "C:\\Program Files\\Java\\bin;  C:\\x y ",
      "\"",
      "",
  };
  for (const std::string& value : values) {
    // Places 0 and 1 share one argument, joined by a semicolon; 2 and 3 each fill their own.
    for (int place = 0; place < 4; ++place) {
      std::string in[4] = {"D:\\srv", "D:\\WINNT;D:\\bin", "D:\\srv\\UlvaneWinservice.ini", "D:\\jdk\\bin\\java.exe"};
      in[place] = value;
      char line[4096];
      ASSERT_TRUE(formatJavaCommandLine(line, sizeof line, in[0].c_str(), in[1].c_str(), in[2].c_str(),
                                        in[3].c_str(), true));
      // Emptiness is judged before quotes are dropped: an empty search path gives ".", but a lone
      // quote leaves nothing after the semicolon.
      std::string libraryPath = withoutQuotes(in[0]) + ";" + (in[1].empty() ? "." : withoutQuotes(in[1]));
      std::vector<std::string> expected = {"java", "-Djava.library.path=" + libraryPath,
                                           "pernhalt.tools.ServerManager", "-c", withoutQuotes(in[2]),
                                           "-javaexe", withoutQuotes(in[3]), "-read", "-service"};
      EXPECT_EQ(expected, microsoftArgv(line)) << "place " << place << ": " << line;
    }
  }
}

TEST(JavaCommandLine, TrailingBackslashesAreDoubledBeforeTheClosingQuote) {
  char line[512];
  // Only backslashes directly before the closing quote are doubled: the one after OpenSSH becomes
  // two and the two after j become four. The one after "b c" stays single, since its quote is
  // dropped and a semicolon follows.
  ASSERT_TRUE(formatJavaCommandLine(line, sizeof line, "C:\\", "C:\\a;\"C:\\b c\\\";C:\\OpenSSH\\", "C:\\s\\",
                                    "C:\\j\\\\", false));
  EXPECT_STREQ("java -Djava.library.path=\"C:\\;C:\\a;C:\\b c\\;C:\\OpenSSH\\\\\" pernhalt.tools.ServerManager "
               "-c \"C:\\s\\\\\" -javaexe \"C:\\j\\\\\\\\\" -read",
               line);
}

TEST(JavaCommandLine, RefusesALineThatDoesNotFitAndWritesNothingPastIt) {
  std::string expected =
      "java -Djava.library.path=\"D;P\" pernhalt.tools.ServerManager -c \"S\" -javaexe \"J\" -read -service";
  std::string buffer(expected.size() + 1 + 8, '#');
  EXPECT_TRUE(formatJavaCommandLine(&buffer[0], expected.size() + 1, "D", "P", "S", "J", true));
  EXPECT_EQ(expected, std::string(buffer.c_str()));
  // The capacity passed below is one byte short, with no room for the terminator. The eight marks
  // beyond that capacity must survive.
  std::string small(expected.size() + 8, '#');
  EXPECT_FALSE(formatJavaCommandLine(&small[0], expected.size(), "D", "P", "S", "J", true));
  EXPECT_EQ('\0', small[0]);
  EXPECT_EQ(std::string(8, '#'), small.substr(expected.size()));
}

}  // namespace
