/*
 * Runs tables of path strings through functions that take the program out of a service's
 * registered command line, place a path inside or outside a directory, and derive log names from a
 * host's name. The cases are plain text, and the tests create no files or services. One rule runs
 * through them: input that is malformed, too long or ambiguous is refused, with false or null,
 * rather than cut short or guessed at. Where a function fills buffers, a refusal must also leave
 * them as empty strings. Each test stands alone, sharing only the case structs.
 */
#include "service_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// For a refused path, `program` is "" because the buffer is checked after a refusal too.
struct ProgramCase {
  const char* binaryPath;
  bool ok;
  const char* program;
};

// An opening quote, after any leading spaces, makes the program end at the closing quote, even
// with no space after it: "C:\Ulvane\host.exe"-x gives C:\Ulvane\host.exe. A quote that is never
// closed is refused.
TEST(RegisteredProgramPath, IsThePathAsRegisteredWithoutItsQuotes) {
  const ProgramCase cases[] = {
      {"\"C:\\Program Files\\Ulvane\\UlvaneWinservice.exe\"", true, "C:\\Program Files\\Ulvane\\UlvaneWinservice.exe"},
      // Arguments after a quoted path are not part of the program.
      {"\"C:\\Ulvane\\UlvaneWinservice.exe\" -service \"D:\\x\"", true, "C:\\Ulvane\\UlvaneWinservice.exe"},
      {"\"C:\\Ulvane\\host.exe\"-x", true, "C:\\Ulvane\\host.exe"},
      {"  \"C:\\Ulvane\\host.exe\"", true, "C:\\Ulvane\\host.exe"},
      // Unquoted: taken whole, as registered.
      {"C:\\Ulvane\\UlvaneWinservice.exe", true, "C:\\Ulvane\\UlvaneWinservice.exe"},
      {"C:\\Ulvane\\host.exe -service", true, "C:\\Ulvane\\host.exe -service"},
      {"", false, ""},
      {"   ", false, ""},
      {"\"\"", false, ""},
      {"\"C:\\Ulvane\\host.exe", false, ""},
  };
  for (const ProgramCase& c : cases) {
    char program[servicePathSize];
    // Without a zero anywhere in the buffer, a call that forgets to end its result, or to empty it
    // on refusal, fails the string comparison below.
    memset(program, 'x', sizeof program);
    EXPECT_EQ(c.ok, registeredProgramPath(c.binaryPath, program, sizeof program)) << c.binaryPath;
    EXPECT_STREQ(c.program, program) << c.binaryPath;
  }
}

// The size counts the ending zero, so 16 bytes hold at most 15 characters. Only the extracted path
// is measured, not its quotes or arguments.
TEST(RegisteredProgramPath, ThatWouldNotFitIsRefusedWhole) {
  char program[16];
  EXPECT_TRUE(registeredProgramPath("\"C:\\a\\host.exe\" -x", program, sizeof program));  // 14 characters
  EXPECT_STREQ("C:\\a\\host.exe", program);
  EXPECT_TRUE(registeredProgramPath("\"C:\\ab\\host1.exe\"", program, sizeof program));  // 15 characters
  EXPECT_FALSE(registeredProgramPath("\"C:\\abc\\host1.exe\"", program, sizeof program));  // 16 characters
  // The buffer still held the 15-character path from the call before, so this shows that the
  // refusal clears it.
  EXPECT_STREQ("", program);
  EXPECT_FALSE(registeredProgramPath("C:\\abc\\host1.exe", program, sizeof program));
  EXPECT_STREQ("", program);
  // With size 0 there is no room even for the ending zero, so only the result is checked.
  EXPECT_FALSE(registeredProgramPath("C:\\x", program, 0));
}

// Also used for message file lists, where `path` holds several paths separated by semicolons.
struct InsideCase {
  const char* path;
  const char* directory;
  bool inside;
};

// The bytes C4 and E4 differ by 20 hex, just as ASCII upper and lower case do, so folding applied
// beyond ASCII letters would wrongly match them. A "." component is skipped, but one of dots and a
// space is refused like "..".
TEST(LiesInsideDirectory, ComparesAsWindowsResolvesPaths) {
  const InsideCase cases[] = {
      {"C:\\Program Files\\Ulvane\\UlvaneWinservice.exe", "C:\\Program Files\\Ulvane\\", true},
      {"C:\\Ulvane\\bin\\host.exe", "C:\\Ulvane\\", true},
      // ASCII case is ignored, other bytes compare as themselves.
      {"c:\\PROGRAM FILES\\ulvane\\host.exe", "C:\\Program Files\\Ulvane\\", true},
      {"C:\\\xC4rger\\host.exe", "C:\\\xE4rger\\", false},
      {"C:\\\xC4rger\\host.exe", "C:\\\xC4rger\\", true},
      // Either separator, and a run of them as one.
      {"C:/Ulvane/host.exe", "C:\\Ulvane\\", true},
      {"C:\\\\Ulvane\\\\\\host.exe", "C:\\Ulvane\\", true},
      {"C:\\Ulvane\\host.exe", "C:\\\\Ulvane\\\\", true},
      // Whole components only, with or without the directory's backslash.
      {"C:\\UlvaneOld\\host.exe", "C:\\Ulvane\\", false},
      {"C:\\UlvaneOld\\host.exe", "C:\\Ulvane", false},
      {"C:\\Ulvane\\host.exe", "C:\\Ulvane", true},
      {"C:\\Ulvan\\host.exe", "C:\\Ulvane\\", false},
      {"D:\\Ulvane\\host.exe", "C:\\Ulvane\\", false},
      {"C:\\Other\\host.exe", "C:\\Ulvane\\", false},
      // The directory itself is not inside it.
      {"C:\\Ulvane", "C:\\Ulvane\\", false},
      {"C:\\Ulvane\\", "C:\\Ulvane\\", false},
      {"C:\\Ulvane\\\\", "C:\\Ulvane\\", false},
      // Nothing that leads out of it again.
      {"C:\\Ulvane\\..\\Other\\host.exe", "C:\\Ulvane\\", false},
      {"C:\\Ulvane\\bin\\..\\..\\host.exe", "C:\\Ulvane\\", false},
      {"C:\\Ulvane\\... \\host.exe", "C:\\Ulvane\\", false},
      {"C:\\Ulvane\\host.exe:stream", "C:\\Ulvane\\", false},
      {"C:\\Ulvane\\.\\host.exe", "C:\\Ulvane\\", true},
      // A share path keeps its two opening backslashes.
      {"\\\\server\\share\\Ulvane\\host.exe", "\\\\server\\share\\Ulvane\\", true},
      {"\\server\\share\\Ulvane\\host.exe", "\\\\server\\share\\Ulvane\\", false},
      {"\\\\server\\share\\Ulvane\\host.exe", "\\server\\share\\Ulvane\\", false},
      {"C:\\Ulvane\\host.exe", "", false},
      {"", "C:\\Ulvane\\", false},
      {"host.exe", "C:\\Ulvane\\", false},
  };
  for (const InsideCase& c : cases)
    EXPECT_EQ(c.inside, liesInsideDirectory(c.path, c.directory)) << c.path << " in " << c.directory;
}

// The name is the tail of `path` in its own spelling, past every separator after the directory:
// c:/ulvane//bin\host.exe under C:\Ulvane gives bin\host.exe.
TEST(NameInsideDirectory, IsWhatFollowsTheDirectory) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;  // null: not inside
  } cases[] = {
      {"C:\\Program Files\\Ulvane\\UlvaneWinservice.exe", "C:\\Program Files\\Ulvane\\", "UlvaneWinservice.exe"},
      {"c:/ulvane//bin\\host.exe", "C:\\Ulvane", "bin\\host.exe"},
      {"C:\\Ulvane\\bin\\..\\..\\host.exe", "C:\\Ulvane\\", nullptr},
      {"C:\\UlvaneOld\\host.exe", "C:\\Ulvane", nullptr},
  };
  for (const auto& c : cases) {
    const char* name = nameInsideDirectory(c.path, c.directory);
    if (!c.name)
      EXPECT_EQ(nullptr, name) << c.path;
    else
      EXPECT_STREQ(c.name, name) << c.path;
  }
}

TEST(HostLogNames, AreTheLogAndItsOldCopyBesideTheHost) {
  const struct {
    const char* host;
    const char* log;
    const char* rotated;
  } cases[] = {
      {"UlvaneWinservice.exe", "UlvaneWinservice.log", "UlvaneWinservice.log.1"},
      {"bin.d\\host", "bin.d\\host.log", "bin.d\\host.log.1"},  // a dot in a directory does not count
      {"bin.d/host.two.exe", "bin.d/host.two.log", "bin.d/host.two.log.1"},
  };
  for (const auto& c : cases) {
    char log[64], rotated[64];
    // The buffers start uninitialised, so a failed call ends the test before they are read.
    ASSERT_TRUE(hostLogNames(c.host, log, rotated, sizeof log)) << c.host;
    EXPECT_STREQ(c.log, log);
    EXPECT_STREQ(c.rotated, rotated);
  }
  // "h.log.1" and its zero take 8 bytes: with 7 neither name is given.
  char log[8], rotated[8];
  EXPECT_TRUE(hostLogNames("h.exe", log, rotated, 8));
  // "h.log" alone would fit in 7 bytes, but the pair is given together or not at all.
  EXPECT_FALSE(hostLogNames("h.exe", log, rotated, 7));
  EXPECT_STREQ("", log);
  EXPECT_STREQ("", rotated);
}

// An empty entry counts as outside, so a leading or trailing semicolon refuses the whole list.
TEST(MessageFilesInsideDirectory, NeedsEveryListedFileInside) {
  const InsideCase cases[] = {
      {"C:\\Ulvane\\UlvaneWinservice.exe", "C:\\Ulvane\\", true},
      {"C:\\Ulvane\\a.dll;C:\\Ulvane\\bin\\b.dll", "C:\\Ulvane\\", true},
      {"C:\\Ulvane\\a.dll;C:\\Windows\\system32\\b.dll", "C:\\Ulvane\\", false},
      {"C:\\Windows\\system32\\b.dll;C:\\Ulvane\\a.dll", "C:\\Ulvane\\", false},
      {"C:\\Ulvane\\a.dll;", "C:\\Ulvane\\", false},
      {";C:\\Ulvane\\a.dll", "C:\\Ulvane\\", false},
      {"", "C:\\Ulvane\\", false},
      {"%SystemRoot%\\Ulvane\\a.dll", "C:\\Ulvane\\", false},
  };
  for (const InsideCase& c : cases)
    EXPECT_EQ(c.inside, messageFilesInsideDirectory(c.path, c.directory)) << c.path;
  // The text lies inside the directory, so length alone is the reason for refusal: ten characters
  // of directory plus servicePathSize more.
  std::string tooLong = "C:\\Ulvane\\" + std::string(servicePathSize, 'a');
  EXPECT_FALSE(messageFilesInsideDirectory(tooLong.c_str(), "C:\\Ulvane\\"));
}

}  // namespace
