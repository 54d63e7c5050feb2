#include "settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A context's settings fields with the capacities the host gives them.
struct Fields {
  char javaDirectory[256] = {};
  char javaExecutable[256] = {};
  char homeDirectory[256] = "C:\\";
  char classPath[4096] = {};
  JavaRuntimeRequest javaRuntime = {};
  SettingsFields view() {
    return {{javaDirectory, sizeof javaDirectory},
            {javaExecutable, sizeof javaExecutable},
            {homeDirectory, sizeof homeDirectory},
            {classPath, sizeof classPath},
            nullptr, &javaRuntime};
  }
  SettingsLineOutcome apply(std::string line, const char** rejected = nullptr) {
    return applySettingsLine(&line[0], view(), rejected);
  }
};

TEST(SplitKeyValueLine, KeyUntrimmedAtItsEndValueTrimmedLaterColonsKept) {
  // The first colon splits the line, so "classpath:C:\a.jar" keeps its drive colon in the value.
  // An empty key or value still counts as a split, while a comment mark after leading blanks does
  // not.
  struct Case {
    const char* line;
    bool split;
    const char* key;
    const char* value;
  } cases[] = {
      {"javapath: D:\\jdk\\bin \r\n", true, "javapath", "D:\\jdk\\bin"},
      {" \t classpath:C:\\a.jar;D:\\b.jar\n", true, "classpath", "C:\\a.jar;D:\\b.jar"},
      {"javapath :x\n", true, "javapath ", "x"},
      {"key:\n", true, "key", ""},
      {":value\n", true, "", "value"},
      {"\f\v\r homedir :\t\n", true, "homedir ", ""},
      {"# javapath: x\n", false, nullptr, nullptr},
      {"   ; javapath: x\n", false, nullptr, nullptr},
      {"no colon here\n", false, nullptr, nullptr},
      {" \t\r\n", false, nullptr, nullptr},
      {"", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Key and value are compared while this copy is alive, as they may point into it.
    std::string line = c.line;
    char* key = nullptr;
    char* value = nullptr;
    ASSERT_EQ(c.split, splitKeyValueLine(&line[0], &key, &value)) << c.line;
    if (!c.split) {
      // A line that is not split leaves the caller's key pointer as it was.
      EXPECT_EQ(nullptr, key);
      continue;
    }
    EXPECT_STREQ(c.key, key) << c.line;
    EXPECT_STREQ(c.value, value) << c.line;
  }
}

// 0xA0 is a no-break space in Windows-1252, which a locale-aware blank test could trim away. Such
// bytes can belong to a path and must survive at both ends.
TEST(SplitKeyValueLine, BytesAbove0x7FAreNotBlanks) {
  std::string line = "\xA0key:\xA0value\xA0\n";
  char* key = nullptr;
  char* value = nullptr;
  ASSERT_TRUE(splitKeyValueLine(&line[0], &key, &value));
  EXPECT_STREQ("\xA0key", key);
  EXPECT_STREQ("\xA0value\xA0", value);
}

// The order matters for the executable: "JavaPath" first derives java.exe, then "JAVAEXE" replaces
// it. The home directory gets no backslash added and keeps its inner blank.
TEST(ApplySettingsLine, KeysInAnyLetterCaseSetTheirFields) {
  Fields f;
  EXPECT_EQ(SettingsLineOutcome::Applied, f.apply("  JavaPath: D:\\jdk\\bin\n"));
  EXPECT_EQ(SettingsLineOutcome::Applied, f.apply("CLASSPATH:C:\\a.jar;D:\\b\\c.jar;E:\\d\n"));
  EXPECT_EQ(SettingsLineOutcome::Applied, f.apply("\tHomeDir:  E:\\ulvane home  \n"));
  EXPECT_STREQ("D:\\jdk\\bin\\", f.javaDirectory);
  EXPECT_STREQ("D:\\jdk\\bin\\java.exe", f.javaExecutable);
  EXPECT_STREQ("C:\\a.jar;D:\\b\\c.jar;E:\\d", f.classPath);
  EXPECT_STREQ("E:\\ulvane home", f.homeDirectory);
  EXPECT_EQ(SettingsLineOutcome::Applied, f.apply("JAVAEXE: F:\\other\\javaw.exe\n"));
  EXPECT_STREQ("F:\\other\\javaw.exe", f.javaExecutable);
}

TEST(ApplySettingsLine, UnusableLinesChangeNothing) {
  // A blank before the colon makes "javapath " a different, unknown key, since the split keeps it.
  for (const char* line : {"javapath :D:\\jdk\n", "java path: D:\\jdk\n", "# javapath: D:\\jdk\n", "javapath\n",
                           "unknown: value\n", "\n"}) {
    Fields f;
    EXPECT_EQ(SettingsLineOutcome::Ignored, f.apply(line)) << line;
    EXPECT_STREQ("", f.javaDirectory) << line;
    EXPECT_STREQ("", f.javaExecutable) << line;
    EXPECT_STREQ("C:\\", f.homeDirectory) << line;
  }
}

TEST(ApplySettingsLine, JavaPathGetsOneTrailingBackslash) {
  // An empty value is applied too, not ignored: the backslash is added to nothing, which gives "\"
  // and "\java.exe".
  struct Case {
    const char* value;
    const char* directory;
    const char* executable;
  } cases[] = {{"D:\\jdk\\bin", "D:\\jdk\\bin\\", "D:\\jdk\\bin\\java.exe"},
               {"D:\\jdk\\bin\\", "D:\\jdk\\bin\\", "D:\\jdk\\bin\\java.exe"},
               {"", "\\", "\\java.exe"}};
  for (const Case& c : cases) {
    Fields f;
    EXPECT_EQ(SettingsLineOutcome::Applied, f.apply(std::string("javapath:") + c.value + "\n"));
    EXPECT_STREQ(c.directory, f.javaDirectory) << c.value;
    EXPECT_STREQ(c.executable, f.javaExecutable) << c.value;
  }
}

TEST(ApplySettingsLine, JavaExeWinsInEitherOrderAndLaterLinesReplaceEarlier) {
  Fields before;
  before.apply("javaexe: E:\\j\\java.exe\n");
  before.apply("javapath: D:\\jdk\n");
  EXPECT_STREQ("E:\\j\\java.exe", before.javaExecutable);
  EXPECT_STREQ("D:\\jdk\\", before.javaDirectory);

  Fields after;
  after.apply("javapath: D:\\jdk\n");
  after.apply("javaexe: E:\\j\\java.exe\n");
  EXPECT_STREQ("E:\\j\\java.exe", after.javaExecutable);

  // The second "javapath" replaces the directory only; the executable keeps the name derived from
  // the first.
  Fields twice;
  twice.apply("javapath: D:\\first\n");
  twice.apply("javapath: D:\\second\n");
  twice.apply("classpath: one\n");
  twice.apply("classpath: two\n");
  EXPECT_STREQ("D:\\second\\", twice.javaDirectory);
  EXPECT_STREQ("D:\\first\\java.exe", twice.javaExecutable);
  EXPECT_STREQ("two", twice.classPath);

  // An empty "javaexe" is a value like any other: it clears the executable and does not bring back
  // the derived one.
  Fields emptied;
  emptied.apply("javapath: D:\\jdk\n");
  emptied.apply("javaexe:\n");
  EXPECT_STREQ("", emptied.javaExecutable);
}

// "auto:<major>" leaves the directory, and an executable not named by
// "javaexe", to the start; the last "javapath" line counts.
TEST(ApplySettingsLine, JavaPathAutoAsksForAMajorAndTheLastJavaPathCounts) {
  struct Case {
    std::vector<std::string> lines;
    SettingsLineOutcome lastOutcome;
    uint32_t major;
    bool executableGiven;
    const char* directory;
    const char* executable;
  } cases[] = {
      {{"javapath: auto:17\n"}, SettingsLineOutcome::Applied, 17, false, "", ""},
      {{"javapath: D:\\jdk\n", "JavaPath: Auto:21\n"}, SettingsLineOutcome::Applied, 21, false, "", ""},
      {{"javapath: auto:17\n", "javapath: D:\\jdk\n"}, SettingsLineOutcome::Applied, 0, false, "D:\\jdk\\",
       "D:\\jdk\\java.exe"},
      {{"javaexe: E:\\j.exe\n", "javapath: auto:17\n"}, SettingsLineOutcome::Applied, 17, true, "", "E:\\j.exe"},
      {{"javapath: auto:17\n", "javaexe: E:\\j.exe\n"}, SettingsLineOutcome::Applied, 17, true, "", "E:\\j.exe"},
      {{"javaexe: E:\\j.exe\n", "javaexe:\n", "javapath: auto:8\n"}, SettingsLineOutcome::Applied, 8, false, "", ""},
      {{"javapath: auto\n"}, SettingsLineOutcome::MalformedJavaPath, 0, false, "", ""},
      {{"javapath: D:\\jdk\n", "javapath: auto:\n"}, SettingsLineOutcome::MalformedJavaPath, 0, false,
       "D:\\jdk\\", "D:\\jdk\\java.exe"},
      {{"javapath: auto:17\n", "javapath: AUTO:seventeen\n"}, SettingsLineOutcome::MalformedJavaPath, 17, false, "",
       ""},
      {{"javapath: autoexec\n"}, SettingsLineOutcome::Applied, 0, false, "autoexec\\", "autoexec\\java.exe"},
  };
  for (const Case& c : cases) {
    Fields f;
    SettingsLineOutcome last = SettingsLineOutcome::Ignored;
    for (const std::string& line : c.lines) last = f.apply(line);
    EXPECT_EQ(c.lastOutcome, last) << c.lines.back();
    EXPECT_EQ(c.major, f.javaRuntime.autoMajor) << c.lines.back();
    EXPECT_EQ(c.executableGiven, f.javaRuntime.executableGiven) << c.lines.back();
    EXPECT_STREQ(c.directory, f.javaDirectory) << c.lines.back();
    EXPECT_STREQ(c.executable, f.javaExecutable) << c.lines.back();
  }
}

// A value of 246 characters that already ends in its own backslash after them fits as well,
// because no second one is added. The key is reported in lower case even when the line says
// "HomeDir".
TEST(ApplySettingsLine, ValuesThatDoNotFitAreRefusedNamingTheKey) {
  // 255 characters fit a 256-byte field; a java path needs room for its
  // backslash and, while it derives the executable, for "java.exe".
  struct Case {
    std::string line;
    bool fits;
    const char* key;
  } cases[] = {
      {"javaexe:" + std::string(255, 'e'), true, nullptr},
      {"javaexe:" + std::string(256, 'e'), false, "javaexe"},
      {"homedir:" + std::string(255, 'h'), true, nullptr},
      {"HomeDir:" + std::string(256, 'h'), false, "homedir"},
      {"javapath:" + std::string(246, 'p'), true, nullptr},  // + "\" + "java.exe" = 255
      {"javapath:" + std::string(247, 'p'), false, "javapath"},
      {"javapath:" + std::string(246, 'p') + "\\", true, nullptr},
      {"classpath:" + std::string(4085, 'c'), true, nullptr},
  };
  for (const Case& c : cases) {
    Fields f;
    const char* rejected = nullptr;
    SettingsLineOutcome outcome = f.apply(c.line + "\n", &rejected);
    EXPECT_EQ(c.fits ? SettingsLineOutcome::Applied : SettingsLineOutcome::ValueTooLong, outcome) << c.line.size();
    // A refusal must leave no half-written field, so the directory may not be set when only the
    // derived executable is too long.
    if (!c.fits) {
      EXPECT_STREQ(c.key, rejected);
      EXPECT_STREQ("", f.javaDirectory);
      EXPECT_STREQ("", f.javaExecutable);
      EXPECT_STREQ("C:\\", f.homeDirectory);
    }
  }
}

TEST(ApplySettingsLine, JavaPathThatFitsOnlyWithoutTheDerivedExecutable) {
  // Once "javaexe" has set the executable, the directory may use all 255.
  Fields f;
  f.apply("javaexe: E:\\java.exe\n");
  // 254 characters and the added backslash make 255, which leaves one byte for the terminator. One
  // more is refused, and the leading 'p' below shows that the earlier directory is still there.
  EXPECT_EQ(SettingsLineOutcome::Applied, f.apply("javapath:" + std::string(254, 'p') + "\n"));
  EXPECT_EQ(255u, std::string(f.javaDirectory).size());
  EXPECT_EQ(SettingsLineOutcome::ValueTooLong, f.apply("javapath:" + std::string(255, 'q') + "\n"));
  EXPECT_EQ('p', f.javaDirectory[0]);
}

}  // namespace

namespace {

struct NameCase {
  const char* modulePath;
  const char* extension;
  const char* expected;
};

// A dot counts as the start of an extension only after the last backslash. Where there is none the
// extension is appended, and a name that is all extension, such as ".exe", is replaced whole.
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
    // The buffer is not initialised, so a failure has to end the test before it is read.
    ASSERT_TRUE(besideExecutable(c.modulePath, c.extension, buffer, sizeof buffer)) << c.modulePath;
    EXPECT_STREQ(c.expected, buffer) << c.modulePath;
  }
}

TEST(BesideExecutable, ANameThatDoesNotFitIsRefusedWithAnEmptyBuffer) {
  const char* module = "C:\\a\\host.exe";  // gives "C:\a\host.ini", 13 characters
  char buffer[20];
  // 13 characters and the terminator need exactly 14 bytes, so 14 is the smallest size that works
  // and 13 the largest that fails.
  ASSERT_TRUE(besideExecutable(module, ".ini", buffer, 14));
  EXPECT_STREQ("C:\\a\\host.ini", buffer);
  // The filler makes every write visible: a refusal may change the first byte only, and with size
  // 0 not even that.
  memset(buffer, 'z', sizeof buffer);
  EXPECT_FALSE(besideExecutable(module, ".ini", buffer, 13));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ('z', buffer[1]) << "nothing written past the terminator";
  buffer[0] = 'z';
  EXPECT_FALSE(besideExecutable(module, ".ini", buffer, 0));
  EXPECT_EQ('z', buffer[0]) << "a buffer of no size is left alone";
}

// Source and destination are the same memory here, so emptying the buffer before the path is read
// would lose the path.
TEST(BesideExecutable, TheModulePathMayAlreadyLieInTheBuffer) {
  char buffer[32] = "C:\\srv\\host.exe";
  ASSERT_TRUE(besideExecutable(buffer, ".ini", buffer, sizeof buffer));
  EXPECT_STREQ("C:\\srv\\host.ini", buffer);
}

}  // namespace
