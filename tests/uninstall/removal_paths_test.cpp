/*
 * Checks the path functions of the removal with tables of inputs and expected results. The
 * functions that form a new path write it into the caller's buffer and return whether they could;
 * on refusal they leave an empty string, never a shortened path, which could name something else.
 * The buffers are mostly filled with a marker character first, so that a missing terminator or a
 * write past the end shows. The .cmd switch differs: it edits its argument in place and leaves it
 * unchanged when it does not apply.
 */
#include "removal_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct DirectoryCase {
  const char* executablePath;
  bool ok;
  const char* directory;
};

// The last backslash stays in the result, which is why a file in the drive's root gives "C:\" and
// not "C:". A forward slash does not count as a separator here, and a path without a backslash is
// refused.
TEST(InstallDirectory, IsThePathCutDirectlyAfterItsLastBackslash) {
  const DirectoryCase cases[] = {
      {"C:\\Program Files\\Ulvane\\UlvaneUninstall.exe", true, "C:\\Program Files\\Ulvane\\"},
      {"C:\\UlvaneUninstall.exe", true, "C:\\"},
      {"\\\\server\\share\\u.exe", true, "\\\\server\\share\\"},
      {"C:\\odd/name\\u.exe", true, "C:\\odd/name\\"},
      {"u.exe", false, ""},
      {"", false, ""},
  };
  for (const DirectoryCase& c : cases) {
    char directory[removalPathSize];
    memset(directory, 'x', sizeof directory);
    EXPECT_EQ(c.ok, installDirectoryOf(c.executablePath, directory, sizeof directory)) << c.executablePath;
    EXPECT_STREQ(c.directory, directory) << c.executablePath;
  }
}

TEST(InstallDirectory, ThatWouldNotFitIsRefusedWhole) {
  std::string path = "C:\\" + std::string(300, 'd') + "\\u.exe";
  char directory[removalPathSize];
  EXPECT_FALSE(installDirectoryOf(path.c_str(), directory, sizeof directory));
  EXPECT_STREQ("", directory);
  // Exactly 259 characters with the backslash fits.
  std::string longest = "C:\\" + std::string(255, 'd') + "\\";
  ASSERT_EQ(259u, longest.size());
  // Only the directory has to fit: the whole input has 259 + 5 = 264 characters, more than the
  // buffer could take, and is still accepted.
  EXPECT_TRUE(installDirectoryOf((longest + "u.exe").c_str(), directory, sizeof directory));
  EXPECT_EQ(longest, directory);
}

struct PathCase {
  const char* installDirectory;
  const char* name;
  bool ok;
  const char* path;
};

// An empty name is accepted and gives the install directory itself, so true does not mean that the
// path names a file. holdingDirectoryToRemove refuses such a path further down.
TEST(RemovalPath, JoinsTheInstallDirectoryAndTheName) {
  const PathCase cases[] = {
      {"C:\\Ulvane\\", "bin\\start.cmd", true, "C:\\Ulvane\\bin\\start.cmd"},
      {"C:\\Ulvane\\", "readme.txt", true, "C:\\Ulvane\\readme.txt"},
      // One leading backslash is left out; a second one stays.
      {"C:\\Ulvane\\", "\\readme.txt", true, "C:\\Ulvane\\readme.txt"},
      {"C:\\Ulvane\\", "\\\\readme.txt", true, "C:\\Ulvane\\\\readme.txt"},
      // A directory without its backslash gets one.
      {"C:\\Ulvane", "readme.txt", true, "C:\\Ulvane\\readme.txt"},
      // In a drive's root, an empty name gives the root itself.
      {"C:\\", "", true, "C:\\"},
      {"C:\\Ulvane\\", "", true, "C:\\Ulvane\\"},
      {"C:\\Ulvane\\", "a\\b\\c.txt", true, "C:\\Ulvane\\a\\b\\c.txt"},
      {"C:\\Ulvane\\", ".\\x.txt", true, "C:\\Ulvane\\.\\x.txt"},
      {"C:\\Ulvane\\", "..x\\x..\\a..b", true, "C:\\Ulvane\\..x\\x..\\a..b"},
      // Names that could reach outside are skipped.
      {"C:\\Ulvane\\", "..\\boot.ini", false, ""},
      {"C:\\Ulvane\\", "C:\\boot.ini", false, ""},
      {"C:\\Ulvane\\", "lib\\..\\..\\x", false, ""},
  };
  for (const PathCase& c : cases) {
    char path[removalPathSize];
    memset(path, 'x', sizeof path);
    EXPECT_EQ(c.ok, formRemovalPath(c.installDirectory, c.name, path, sizeof path)) << c.name;
    EXPECT_STREQ(c.path, path) << c.name;
  }
}

TEST(RemovalPath, OfMoreThan259CharactersIsSkippedNotCut) {
  const char* directory = "C:\\Ulvane\\";  // 10 characters
  // The 8 extra characters lie beyond the size passed to the function and show whether it writes
  // past its end.
  char path[removalPathSize + 8];
  memset(path, 'x', sizeof path);
  std::string fits(249, 'n');  // 10 + 249 = 259
  EXPECT_TRUE(formRemovalPath(directory, fits.c_str(), path, removalPathSize));
  EXPECT_EQ(259u, strlen(path));
  // The leading backslash is dropped before the length is counted, so a name of 250 characters
  // still gives a path of 259.
  EXPECT_TRUE(formRemovalPath(directory, ("\\" + fits).c_str(), path, removalPathSize));
  EXPECT_EQ(259u, strlen(path));

  // The calls above left a path and its terminator in the buffer; filling it again makes the
  // checks below speak for the refused call alone.
  memset(path, 'x', sizeof path);
  // 10 + 250 = 260 is one too many. With "C:\Ulvane" the sum is 9 + 250 = 259, which would fit;
  // only the added backslash makes it 260.
  std::string tooLong(250, 'n');
  EXPECT_FALSE(formRemovalPath(directory, tooLong.c_str(), path, removalPathSize));
  EXPECT_STREQ("", path);
  // Nothing written past the buffer.
  for (size_t i = removalPathSize; i < sizeof path; ++i) EXPECT_EQ('x', path[i]);
  // The added backslash counts too.
  EXPECT_FALSE(formRemovalPath("C:\\Ulvane", tooLong.c_str(), path, removalPathSize));
}

struct NameCase {
  const char* name;
  bool safe;
};

// Here a forward slash separates components too, so "a/../../b" is refused. Components such as
// "..." and ".. " are refused like "..", because Windows drops trailing dots and blanks from
// names; a single "." is harmless and passes. A colon is refused wherever it stands, which covers
// drives, drive-relative names like "c:x" and file streams.
TEST(SafeRelativeName, RefusesParentComponentsDrivesAndColons) {
  const NameCase cases[] = {
      {"readme.txt", true},
      {"bin\\start.cmd", true},
      {"\\bin\\start.cmd", true},
      {"", true},
      {".", true},
      {"a\\.\\b", true},
      {"..a", true},
      {"a..", true},
      {"a\\b..c\\d", true},
      {"..", false},
      {"..\\x", false},
      {"a\\..", false},
      {"a\\..\\b", false},
      {"a/../../b", false},
      {"\\..\\x", false},
      {"...\\x", false},
      {".. \\x", false},
      {" . .\\x", false},
      {"C:\\x", false},
      {"c:x", false},
      {"x.txt:stream", false},
      {":", false},
  };
  for (const NameCase& c : cases) EXPECT_EQ(c.safe, isSafeRelativeName(c.name)) << '"' << c.name << '"';
}

struct SuffixCase {
  const char* path;
  bool cmd;
  const char* companion;
};

// Both suffixes have four characters, so the switch needs no more room than the path already has.
// The new suffix is lower case whatever the old one was, and the stem keeps its case. "cmd" and ""
// are shorter than the suffix and must not lead to a read before their start.
TEST(CmdSuffix, MatchesInAnyCaseAndGivesTheBatCompanion) {
  const SuffixCase cases[] = {
      {"C:\\U\\start.cmd", true, "C:\\U\\start.bat"},
      {"C:\\U\\START.CMD", true, "C:\\U\\START.bat"},
      {"C:\\U\\x.Cmd", true, "C:\\U\\x.bat"},
      {".cmd", true, ".bat"},
      {"cmd", false, "cmd"},
      {"C:\\U\\start.bat", false, "C:\\U\\start.bat"},
      {"C:\\U\\start.cmdx", false, "C:\\U\\start.cmdx"},
      {"C:\\U\\startcmd", false, "C:\\U\\startcmd"},
      {"C:\\", false, "C:\\"},
      {"", false, ""},
  };
  for (const SuffixCase& c : cases) {
    EXPECT_EQ(c.cmd, hasCmdSuffix(c.path)) << c.path;
    char path[removalPathSize];
    strcpy(path, c.path);
    EXPECT_EQ(c.cmd, switchToBatCompanion(path)) << c.path;
    EXPECT_STREQ(c.companion, path);
  }
}

// When remove is false, directory is the empty string that the function has to leave behind.
struct HoldingCase {
  const char* path;
  const char* installDirectory;
  bool remove;
  const char* directory;
};

// The result has no backslash at its end, unlike that of installDirectoryOf. The comparison
// ignores case and takes the whole directory: "C:\Ulvane2" merely begins like the install
// directory and is still a different one.
TEST(HoldingDirectory, IsTriedOnlyWhenItIsNotTheInstallDirectory) {
  const HoldingCase cases[] = {
      {"C:\\Ulvane\\bin\\start.cmd", "C:\\Ulvane\\", true, "C:\\Ulvane\\bin"},
      // Only the directory that directly holds the file.
      {"C:\\Ulvane\\a\\b\\c.txt", "C:\\Ulvane\\", true, "C:\\Ulvane\\a\\b"},
      {"C:\\Ulvane\\readme.txt", "C:\\Ulvane\\", false, ""},
      {"c:\\ULVANE\\readme.txt", "C:\\Ulvane\\", false, ""},
      {"C:\\", "C:\\", false, ""},
      {"C:\\Ulvane\\", "C:\\Ulvane\\", false, ""},
      {"C:\\Ulvane\\sub\\", "C:\\Ulvane\\", true, "C:\\Ulvane\\sub"},
      {"C:\\Ulvane2\\x", "C:\\Ulvane\\", true, "C:\\Ulvane2"},
      {"noslash", "C:\\Ulvane\\", false, ""},
  };
  for (const HoldingCase& c : cases) {
    char directory[removalPathSize];
    memset(directory, 'x', sizeof directory);
    EXPECT_EQ(c.remove, holdingDirectoryToRemove(c.path, c.installDirectory, directory, sizeof directory)) << c.path;
    EXPECT_STREQ(c.directory, directory) << c.path;
  }
}

}  // namespace

// The number is written as 16 lower-case hex digits with leading zeros, so the name's length does
// not depend on it, and the row with the high bits set shows that they are kept. The file's own
// name does not appear in the result; only the number tells two names in one directory apart.
TEST(AsideName, LiesInTheFilesOwnDirectoryAndNeverOverruns) {
  // The sizes 40 and 39 are the exact limit: "C:\U\" has 5 characters and the name 14 + 16 + 4 =
  // 34, which makes 39 and a terminator.
  struct Case {
    const char* path;
    uint64_t number;
    size_t size;
    const char* aside;  // null: refused
  } cases[] = {
      {"C:\\U\\lib\\held.jar", 1, removalPathSize, "C:\\U\\lib\\~UlvaneRemoved0000000000000001.tmp"},
      {"C:\\U\\top.exe", 0xFEDCBA9876543210ull, removalPathSize, "C:\\U\\~UlvaneRemovedfedcba9876543210.tmp"},
      {"C:\\U\\lib\\held.jar", 0, removalPathSize, "C:\\U\\lib\\~UlvaneRemoved0000000000000000.tmp"},
      {"C:\\U\\a.txt", 0x12, 40, "C:\\U\\~UlvaneRemoved0000000000000012.tmp"},
      {"C:\\U\\a.txt", 0x12, 39, nullptr},
      {"no-backslash", 1, removalPathSize, nullptr},
  };
  for (const Case& c : cases) {
    std::string aside(c.size + 1, '#');
    EXPECT_EQ(c.aside != nullptr, formAsideName(c.path, c.number, &aside[0], c.size)) << c.path;
    EXPECT_EQ('#', aside[c.size]) << "written past the buffer";
    EXPECT_STREQ(c.aside ? c.aside : "", aside.c_str());
  }
}
